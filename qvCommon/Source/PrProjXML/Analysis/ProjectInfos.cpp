/*
 * Gives the record tables their find-or-create access, all through one template, so that repeated
 * calls with a key share one record as long as its table entry stays.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"

namespace {

template <typename T>
std::shared_ptr<T> getOrCreate(std::map<qvUtf8String, std::shared_ptr<T>>& table, const qvUtf8String& key) {
    // For a new key operator[] inserts a null pointer; as entry is a reference, the assignment
    // below fills the table itself.
    std::shared_ptr<T>& entry = table[key];
    if (!entry)
        entry = std::make_shared<T>();
    return entry;
}

} // namespace

std::shared_ptr<SequenceInfos> ProjectInfos::getOrCreateSequenceInfos(const qvUtf8String& key) {
    return getOrCreate(idToSequenceInfos, key);
}

std::shared_ptr<ProjectItemInfos> ProjectInfos::getOrCreateProjectItemInfos(const qvUtf8String& key) {
    return getOrCreate(idToProjectItemInfos, key);
}

std::shared_ptr<MediaInfos> ProjectInfos::getOrCreateMediaInfos(const qvUtf8String& key) {
    return getOrCreate(filePathToMediaInfos, key);
}

std::shared_ptr<BinInfos> ProjectInfos::getOrCreateBinInfos(const qvUtf8String& key) {
    return getOrCreate(idToBinInfos, key);
}

std::shared_ptr<TransitionInfos> ProjectInfos::getOrCreateTransitionsInfos(const qvUtf8String& key) {
    return getOrCreate(idToTransitionInfos, key);
}
