#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <string>
#include <utility>
#include <vector>

// A set of output files written under temporary names beside their targets and put in place together
// once all are complete, so that a failed run never leaves new files of the set beside old ones.
class qvStagedFiles {
public:
    // The temporary folders of writers that name their own files, and the journal of a set being put in
    // place without replacing: each followed by the writing process's id (qvLeftoverFiles).
    static constexpr const char* kFolderPrefix = ".qvstage-";
    static constexpr const char* kJournalPrefix = ".qvpublish-";

    qvStagedFiles() = default;
    ~qvStagedFiles();
    qvStagedFiles(const qvStagedFiles&) = delete;
    qvStagedFiles& operator=(const qvStagedFiles&) = delete;

    // The temporary path to write target's content to, ending with suffix.
    qvUtf8String stage(const qvUtf8String& target, const std::string& suffix = "");
    // A new temporary folder in folder for a writer that names its own files (adopt them from there);
    // removed with what is left in it once the set is published or discarded. Empty when it cannot be made.
    qvUtf8String stageFolder(const qvUtf8String& folder);
    // A file already written under a temporary name joins the set as target's content.
    void adopt(const qvUtf8String& target, const qvUtf8String& temporary);
    // Renames each staged file over its target, in staging order, each synced to the disk before and the
    // targets' folders after (a failure of that last sync is said, the whole set staying in place). When
    // one cannot be put in place after others were, every target of the set is removed (a folder in a
    // target's place stays), so that no mix of two runs remains; the error names the target that failed.
    QvResult publish();
    // Puts each staged file, all in one folder, in place under a name no file has, never replacing one,
    // synced as publish does; when one cannot be, none of the set stays. Until all are in place a journal in
    // their folder names them with the identity of each file, so that a run killed in between leaves a set
    // that removeLeftoversBeside takes out again.
    QvResult publishNew();
    // Removes the temporary files and folders; no target is touched.
    void discard();

    // In the folder of each path: takes out the files of sets that runs which no longer run left half
    // in place (entries of that folder only, each still the very file the run put there), and removes the
    // temporary folders of those runs (a link named like one goes as a link).
    static void removeLeftoversBeside(const std::vector<qvUtf8String>& paths);

private:
    // Syncs every staged file, so that its data reaches the disk before its name.
    QvResult syncStaged() const;
    // Syncs the folder of every target once its name is in place.
    QvResult syncTargetFolders() const;
    QvResult writeJournal(std::string& journal) const;
    // Ends a publication: the set is discarded on failure, else forgotten with its staging folders.
    QvResult finish(const QvResult& result);
    void removeFolders();

    // (target, temporary)
    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<std::string> m_folders;
};
