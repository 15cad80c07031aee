#pragma once

#include "FileSystem/qvLockedEntry.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// A set of output files written in folders of this run's own beside their targets, and put in place together
// once all are complete, so that a failed run never leaves new files of the set beside old ones. A staging
// folder is made new (qvLockedEntry: a name nobody can guess, never a folder or link planted there), only
// its user may enter it and it stays locked while it exists: whatever writes a staged file (this program or
// an SDK, following links or not) writes where nobody else can have put a name.
class qvStagedFiles {
public:
    // The staging folders, and the journal of a set being put in place without replacing: each followed by
    // the writing process's id (qvLeftoverFiles).
    static constexpr const char* kFolderPrefix = ".qvstage-";
    static constexpr const char* kJournalPrefix = ".qvpublish-";

    qvStagedFiles() = default;
    ~qvStagedFiles();
    qvStagedFiles(const qvStagedFiles&) = delete;
    qvStagedFiles& operator=(const qvStagedFiles&) = delete;

    // The path to write target's content to, ending with suffix, in the set's staging folder in target's
    // folder; empty when that folder cannot be made, and the set then fails to publish.
    qvUtf8String stage(const qvUtf8String& target, const std::string& suffix = "");
    // A new staging folder in folder for a writer that names its own files (adopt them from there); empty
    // when it cannot be made.
    qvUtf8String stageFolder(const qvUtf8String& folder);
    // A file written in a staging folder of the set joins the set as target's content.
    void adopt(const qvUtf8String& target, const qvUtf8String& temporary);
    // Renames each staged file over its target, in staging order, each synced to the disk before and the
    // targets' folders after (a failure of that last sync is said, the whole set staying in place). When
    // one cannot be put in place after others were, every target of the set is removed (a folder in a
    // target's place stays), so that no mix of two runs remains; the error names the target that failed.
    // Nothing is put in place unless every staging folder is still the one made, and every staged file a
    // regular file in it.
    QvResult publish();
    // Puts each staged file, all in one folder, in place under a name no file has, never replacing one,
    // synced and checked as publish does; when one cannot be, none of the set stays. Until all are in place
    // a journal in their folder names them with what identifies each file, so that a run killed in between
    // leaves a set that removeLeftoversBeside takes out again.
    QvResult publishNew();
    // Removes the staging folders with what is in them; no target is touched.
    void discard();

    // In the folder of each path: takes out the files of sets that runs which no longer run left half
    // in place (entries of that folder only, each only while it is still the very file the run put there,
    // and only by a journal of this user's), and removes the staging folders of those runs (a link named
    // like one goes as a link).
    static void removeLeftoversBeside(const std::vector<qvUtf8String>& paths);

private:
    struct Staged {
        std::string target;
        // In m_folders.
        size_t folder;
        // An entry of that folder.
        std::string name;
    };

    // The set's staging folder for stage() in folder, made when missing; m_folders.size() when it cannot be.
    size_t stagingFolderIn(const std::string& folder);
    // Checks that every staging folder and staged file is still the one written, and syncs every staged
    // file, so that its data reaches the disk before its name.
    QvResult checkStaged() const;
    // Syncs the folder of every target once its name is in place.
    QvResult syncTargetFolders() const;
    QvResult writeJournal(qvLockedEntry& journal) const;
    // Ends a publication: the staging folders go, with what a failed one left in them.
    QvResult finish(const QvResult& result);

    std::vector<Staged> m_files;
    std::vector<qvLockedEntry> m_folders;
    // (folder, index in m_folders) of the staging folders of stage().
    std::vector<std::pair<std::string, size_t>> m_stagingFolders;
    // Why a file could not be staged.
    QvResult m_failure;
};
