#pragma once

#include <string>
#include <utility>

// Finds the names that a file system ignoring letter case may take for one, before that file system is asked:
// no fixed rule matches every such file system (exFAT's up-case table keeps ß and SS apart, case folding with
// normalisation joins them), so the loose text joins more than any of them does.
class qvCaseFolding {
public:
    // One text for every spelling of a name (one path component) that such a file system may take for it:
    // letter case, compatibility forms and normalisation folded. A name that is not UTF-8 is read one byte a
    // letter (Latin-1), as a FAT file system with such a character set reads it.
    static std::string loose(const std::string& name);
    // The two names without the text they share at their start and their end, cut only where normalisation
    // cannot join the text on either side of the cut: a file system that compares names letter by letter, or
    // as normalised text, takes the two names for one exactly when it takes these parts for one, whatever
    // stands before them. Names that are not UTF-8 are kept whole.
    static std::pair<std::string, std::string> differingParts(const std::string& name,
                                                              const std::string& other);
};
