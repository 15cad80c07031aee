#include "support/ExfatCard.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dmtest {

namespace {

const char* const kUnshare = "/usr/bin/unshare";
const char* const kMkfs = "/usr/sbin/mkfs.exfat";
const char* const kMount = "/usr/sbin/mount.exfat-fuse";

bool isCharacterDevice(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

// $1 the number of cards, then the seed, mount point and kept folder of each, then the program and its
// arguments. Each level mounts one card and runs the rest within it. A step that fails around the run
// ends the script with 97; each card is unmounted and its loop device let go in any case.
std::string script() {
    return std::string("on_cards() {\n"
                       "    if [ \"$1\" = 0 ]; then\n"
                       "        shift\n"
                       "        \"$@\"\n"
                       "        return\n"
                       "    fi\n"
                       "    local rest=\"$(($1 - 1))\" seed=\"$2\" card=\"$3\" kept=\"$4\" status= loop=\n"
                       "    local image=\"$card.img\"\n"
                       "    shift 4\n"
                       "    { truncate -s 16M \"$image\" &&\n"
                       "      ") +
           kMkfs +
           " \"$image\" >/dev/null &&\n"
           "      losetup --find --show \"$image\" >\"$image.loop\" &&\n"
           "      " +
           kMount +
           " \"$(cat \"$image.loop\")\" \"$card\" 2>/dev/null &&\n"
           "      cp -r \"$seed/.\" \"$card/\"; } || status=97\n"
           "    loop=$(cat \"$image.loop\" 2>/dev/null)\n"
           "    if [ -z \"$status\" ]; then\n"
           "        on_cards \"$rest\" \"$@\"\n"
           "        status=$?\n"
           "        mkdir \"$kept\" && cp -r \"$card/.\" \"$kept/\" || status=97\n"
           "    fi\n"
           "    umount \"$card\" 2>/dev/null\n"
           "    [ -z \"$loop\" ] || losetup --detach \"$loop\"\n"
           "    rm -f \"$image\" \"$image.loop\"\n"
           "    return $status\n"
           "}\n"
           "on_cards \"$@\"\n";
}

} // namespace

std::string ExfatCard::unavailable() {
    if (geteuid() != 0)
        return "an exFAT card takes root, for a loop device";
    if (!isCharacterDevice("/dev/loop-control") || !isCharacterDevice("/dev/fuse"))
        return "this system has no loop device or no FUSE";
    if (access(kUnshare, X_OK) != 0 || access(kMkfs, X_OK) != 0 || access(kMount, X_OK) != 0)
        return "unshare, exfatprogs' mkfs.exfat or exfat-fuse is missing";
    if (runProcess(kUnshare, {"--mount", "true"}, "/").exitCode != 0)
        return "this system lets no test have a mount namespace";
    return "";
}

ProcessOutput ExfatCard::run(const std::vector<Card>& cards, const std::string& program,
                             const std::vector<std::string>& args, const std::string& home) {
    std::vector<std::string> all = {"--mount", "/bin/sh", "-c", script(), "sh", std::to_string(cards.size())};
    for (const Card& card : cards)
        all.insert(all.end(), {card.seed, card.mountPoint, card.kept});
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(kUnshare, all, home);
}

} // namespace dmtest
