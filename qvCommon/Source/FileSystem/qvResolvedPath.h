#pragma once

#include <string>
#include <vector>

// Where a path leads as the kernel resolves it: its deepest existing part, reached through every link
// (".." after a link is the folder above the link's target, a bind mount shows what is mounted there), then
// the components below it that do not exist yet. Those are made as plain folders, so "." and ".." among
// them apply to the text; a ".." right below the existing part is the kernel's.
class qvResolvedPath {
public:
    explicit qvResolvedPath(const std::string& path);

    // The deepest existing part as written, for the kernel to resolve; the whole path when it exists.
    const std::string& existing() const { return m_existing; }
    // The components below it that do not exist yet, "." and ".." applied.
    const std::vector<std::string>& missing() const { return m_missing; }

    // The existing part with every link followed, then the missing components: the same text while the path
    // leads to the same place, whatever numbers its folders have; empty when even the existing part cannot
    // be resolved (a ".." below a file).
    std::string text() const;

private:
    std::string m_existing;
    std::vector<std::string> m_missing;
};
