#pragma once

#include "PrProjXML/Analysis/EffectInfos.h"
#include "PrProjXML/Analysis/ProjectItemInfos.h"
#include "PrProjXML/prprojXMLLogSites.h"
#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

inline void addTrueFlag(QV_JSON& json, rapidjson::Value& object, const char* key, bool value) {
    if (value)
        json.addBoolToObject(object, key, true);
}

inline void addListIfAny(QV_JSON& json, rapidjson::Value& object, const char* key,
                         const std::vector<qvUtf8String>& list) {
    if (!list.empty())
        json.addStringUTF8ArrayToObject(object, key, list);
}

// Appends `text` unless the list already holds the same bytes; the list keeps first-seen order.
inline void pushBackUniqueText(std::vector<qvUtf8String>& list, const qvUtf8String& text) {
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

inline qvUtf8String decimal(int64_t value) {
    return qvUtf8String(std::to_string(value));
}

// The record's fields under "PrProjXMLInfos", added to `parent` under `key`.
template <typename Fill>
void addWrapped(QV_JSON& json, rapidjson::Value& parent, const qvUtf8String& key, Fill fill) {
    rapidjson::Value outer;
    rapidjson::Value fields;
    json.createEmptyObject(outer);
    json.createEmptyObject(fields);
    fill(fields);
    json.addObjectToObject(outer, "PrProjXMLInfos", fields);
    json.addObjectToObject(parent, key, outer);
}

// pushBackUniqueText for lists that can grow long (every track item showing one item): past a few
// entries a set of the texts held is kept beside the list, so adding does not scan it.
class UniqueTextList {
public:
    void add(const qvUtf8String& text) {
        if (m_items.size() < kScanLimit) {
            pushBackUniqueText(m_items, text);
            return;
        }
        if (m_seen.empty())
            for (const qvUtf8String& item : m_items)
                m_seen.insert(item.Str());
        if (m_seen.insert(text.Str()).second)
            m_items.push_back(text);
    }

    const std::vector<qvUtf8String>& items() const { return m_items; }

private:
    static constexpr size_t kScanLimit = 16;
    std::vector<qvUtf8String> m_items;
    std::unordered_set<std::string> m_seen;
};

// A style item that lost its place in the bins is left out of every result.
inline bool isDetachedParentStyle(const ProjectItemInfos& item) {
    return item.isParentStyle && !item.binPosition.lock();
}

// Adds the reference keys of what `effect` depends on to `keys`, without detached style items.
inline void addProjectItemDepsOfEffect(const EffectInfos& effect, std::vector<qvUtf8String>& keys) {
    for (const std::weak_ptr<ProjectItemInfos>& dependency : effect.projectItemDeps) {
        const std::shared_ptr<ProjectItemInfos> item = dependency.lock();
        if (item && !isDetachedParentStyle(*item))
            pushBackUniqueText(keys, item->referenceKey());
    }
}

// Adds the reference keys of the live entries of `list` to `keys`.
template <typename T>
void addReferenceKeys(const std::vector<std::weak_ptr<T>>& list, std::vector<qvUtf8String>& keys) {
    for (const std::weak_ptr<T>& entry : list)
        if (const std::shared_ptr<T> target = entry.lock())
            pushBackUniqueText(keys, target->referenceKey());
}
