/*
 * Marks everything that a sequence or project item uses, and records which parts of each clip are
 * seen on the timeline. A public entry point starts a fresh UsedStateWalk on a dedicated thread
 * with a large stack; the walk goes from sequence to tracks, clips, effects and project items, and
 * back into nested sequences. At each nesting the visible stretch is converted from the outer
 * timeline into the inner one, so only clips inside it are marked. Results gather in the isUsed
 * flags and usedInTimelineParts of the shared objects, which stay set from one walk to the next.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/prprojXMLLogSites.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdexcept>
#include <sys/mman.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Each limit is tested against both the depth argument and the length of the current path.
constexpr size_t kMaxSequenceDepth = 10000;
constexpr size_t kMaxProjectItemDepth = 100;
constexpr int kMaxMerges = 10000;
// Room for the deepest walk the limits allow, even with sanitiser frames; only touched pages are used.
constexpr size_t kWalkStackBytes = size_t(1) << 30;
// An unmapped page below the walk stack turns an overflow into a fault.
constexpr size_t kGuardBytes = 64 * 1024;

using Part = std::pair<int64_t, int64_t>;

// Truncates toward zero; values beyond the int64 range saturate so the conversion is always defined.
int64_t toTicks(double value) {
    // NaN has no integer value and fails both comparisons below, so it is handled first.
    if (std::isnan(value))
        return 0;
    // This literal rounds to 2^63 as a double, one more than INT64_MAX. The next lower double is
    // 2^63 - 1024, so whatever passes the test fits the cast.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    // A difference overflows only when the signs differ, so a negative b means it went past the
    // top.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? INT64_MAX : INT64_MIN;
    return difference;
}

// A timeline span of the clip scaled to its source; a clip of no length on the timeline has no scale,
// so its spans count for nothing.
double scaleToSource(const TrackItemInfos& clip, double span) {
    // Worked in doubles so that the subtraction cannot overflow. A clip from 100 to 200 showing
    // source 0 to 50 turns a span of 10 into 50 * 10 / 100 = 5.
    const double duration = static_cast<double>(clip.end) - static_cast<double>(clip.start);
    if (duration == 0.0)
        return 0.0;
    return (static_cast<double>(clip.outPoint) - static_cast<double>(clip.inPoint)) * span / duration;
}

// The stretch of a sequence that a walk takes: all of it unless `partial`.
struct Stretch {
    bool partial = false;
    int64_t in = -1;
    int64_t out = -1;
};

// Decides whether the parent clip limits what is used of the sequence. Without a parent, or where
// its timing gives no single linear range, as with time remapping or a frame hold combined with
// reversal or a speed value, the sequence counts whole. The same goes for a sequence whose project
// item is referenced as a graphic; otherwise the option for multicam or nested sequences decides.
bool showsOnlyAStretch(const ProjectInfosOptions& options, const SequenceInfos& sequence,
                       const TrackItemInfos* parent) {
    if (!parent || parent->isTimeRemap || sequence.isMergedClip || sequence.isAEgraphicRef)
        return false;
    const std::shared_ptr<ProjectItemInfos> projectItem = sequence.projectItem.lock();
    if (projectItem && !projectItem->graphicTrackItemRefs.empty())
        return false;
    if (parent->hasFrameHold && (parent->isSpeedReversed || parent->speed.Size() != 0))
        return false;
    return sequence.isMulticamClip ? !options.multicamEntirelyUsed : !options.nestedSeqEntirelyUsed;
}

// A transition shows source material beyond the clip's own bounds. For a clip from 100 to 200 with
// source 50 to 150, a head transition from 90 moves `in` to 40 and a tail transition until 220
// moves `out` to 170. A transition that lies inside the clip bounds is logged and leaves that end
// unchanged.
void widenByTransitions(const TrackItemInfos& parent, Stretch& stretch) {
    if (const std::shared_ptr<TransitionInfos> head = parent.headTransition.lock()) {
        if (head->start > parent.start)
            resultLog("addUsedStateRecursively")
                .log(QV_LOG_ERR, "Transition Start is not inferior than TrackItem Start !");
        else
            stretch.in = toTicks(static_cast<double>(parent.inPoint) -
                                 scaleToSource(parent, static_cast<double>(parent.start) - head->start));
    }
    if (const std::shared_ptr<TransitionInfos> tail = parent.tailTransition.lock()) {
        if (tail->end < parent.end)
            resultLog("addUsedStateRecursively")
                .log(QV_LOG_ERR, "Output Transition has End lower than clip end !");
        else
            stretch.out = toTicks(static_cast<double>(parent.outPoint) +
                                  scaleToSource(parent, static_cast<double>(tail->end) - parent.end));
    }
}

// Part bounds are ticks of the timeline that holds the clip, and -1 leaves that end as it is. For
// the clip from 100 to 200 with source 50 to 150, a part from 120 to 180 gives 70 to 130.
void narrowToPart(const TrackItemInfos& parent, int64_t partStart, int64_t partEnd, Stretch& stretch) {
    if (partStart != -1)
        stretch.in = toTicks(static_cast<double>(parent.inPoint) +
                             scaleToSource(parent, static_cast<double>(partStart) - parent.start));
    if (partEnd != -1)
        stretch.out = toTicks(static_cast<double>(parent.outPoint) -
                              scaleToSource(parent, static_cast<double>(parent.end) - partEnd));
}

Stretch shownStretch(const SequenceInfos& sequence, const TrackItemInfos& parent, int64_t partStart,
                     int64_t partEnd) {
    Stretch stretch{true, parent.inPoint, parent.outPoint};
    widenByTransitions(parent, stretch);
    // Must follow the widening: an explicit part bound replaces the end that a transition moved.
    narrowToPart(parent, partStart, partEnd, stretch);
    // Reversed playback mirrors the range about the sequence's length and swaps its ends: 70 to
    // 130 in a sequence of 1000 becomes 870 to 930.
    if (parent.isSpeedReversed)
        stretch = {true, saturatingSub(sequence.originalDuration, stretch.out),
                   saturatingSub(sequence.originalDuration, stretch.in)};
    // A hold shows one frame whatever the clip's range is, so it replaces the result of all
    // earlier steps.
    if (parent.hasFrameHold)
        stretch = {true, parent.frameHold, saturatingAdd(parent.frameHold, sequence.sequenceFrameRateTicks)};
    return stretch;
}

void addAllTracks(const std::map<int, TrackInfos>& tracks, std::vector<const TrackInfos*>& walked) {
    for (const auto& [index, track] : tracks)
        walked.push_back(&track);
}

void addSelectedTrack(const std::map<int, TrackInfos>& tracks, int64_t selected,
                      std::vector<const TrackInfos*>& walked) {
    // Without this range check, the narrowing below could turn a large index into that of another
    // track.
    if (selected < INT_MIN || selected > INT_MAX)
        return;
    const auto found = tracks.find(static_cast<int>(selected));
    if (found != tracks.end())
        walked.push_back(&found->second);
}

// Picks the tracks a parent clip can show. A multicam clip with a selected track takes just that
// one, unless multicam sequences count entirely. Otherwise a video clip takes the video tracks and
// an audio clip the audio tracks, while a null parent or nestedSeqEntirelyUsed takes both. The
// result follows track index order, so equal choices give equal walk keys.
std::vector<const TrackInfos*> tracksToWalk(const ProjectInfosOptions& options, const SequenceInfos& sequence,
                                            const TrackItemInfos* parent) {
    std::vector<const TrackInfos*> walked;
    if (parent && parent->isMulticam && parent->multicamSelectedTrackIndex != -1) {
        if (options.multicamEntirelyUsed) {
            addAllTracks(sequence.video, walked);
            addAllTracks(sequence.audio, walked);
        } else {
            addSelectedTrack(parent->isAudioClip ? sequence.audio : sequence.video,
                             parent->multicamSelectedTrackIndex, walked);
        }
        return walked;
    }
    if (!(parent && parent->isAudioClip && !options.nestedSeqEntirelyUsed))
        addAllTracks(sequence.video, walked);
    if (!(parent && !parent->isAudioClip && !options.nestedSeqEntirelyUsed))
        addAllTracks(sequence.audio, walked);
    return walked;
}

void markSequence(const SequenceInfos& sequence) {
    if (const std::shared_ptr<ProjectItemInfos> projectItem = sequence.projectItem.lock())
        projectItem->isUsed = true;
    // Caption tracks are not walked for clips; only their style items are marked.
    for (const auto& [index, track] : sequence.data)
        if (const std::shared_ptr<ProjectItemInfos> style = track.parentStyle.lock())
            style->isUsed = true;
}

// One walk from one entry. Walking a sequence again with the same stretch and tracks, or a project
// item again, adds nothing, so each is walked once; reaching one that is still being walked is a
// cycle. The path lengths are bounded too, so no input can exhaust the stack.
class UsedStateWalk {
public:
    explicit UsedStateWalk(const ProjectInfosOptions& options) : m_options(options) {}

    void walkSequence(size_t depth, const std::shared_ptr<SequenceInfos>& sequence,
                      const std::shared_ptr<TrackItemInfos>& parent, int64_t partStart, int64_t partEnd) {
        // This test precedes the lookup of earlier walks, so a cycle throws instead of passing for
        // a finished walk. The path length is tested as well because `depth` restarts from the
        // item's depth when a sequence is reached through a project item's effects.
        if (depth > kMaxSequenceDepth || m_sequencePath.size() > kMaxSequenceDepth ||
            m_sequencePath.count(sequence.get()) != 0)
            throw std::runtime_error("ERROR SEQUENCE USED RECURSIVITY");
        sequence->isUsed = true;
        markSequence(*sequence);
        const Stretch stretch = showsOnlyAStretch(m_options, *sequence, parent.get())
                                    ? shownStretch(*sequence, *parent, partStart, partEnd)
                                    : Stretch{};
        std::vector<const TrackInfos*> tracks = tracksToWalk(m_options, *sequence, parent.get());
        // The key is stored before the tracks are walked, and `tracks` is copied into it, since
        // the loop below still needs it. Two clips showing 0 to 50 and 50 to 100 of one sequence
        // give different keys, so both stretches are walked.
        if (!m_sequenceWalks.emplace(sequence.get(), stretch.partial, stretch.in, stretch.out, tracks).second)
            return;
        m_sequencePath.insert(sequence.get());
        for (const TrackInfos* track : tracks)
            walkTrack(depth, *sequence, stretch, *track);
        // An exception skips this, which leaves the path stale; the walk object must not be used
        // again afterwards.
        m_sequencePath.erase(sequence.get());
    }

    void walkProjectItem(size_t depth, const std::shared_ptr<ProjectItemInfos>& item) {
        // Clips start their items at depth 0 again, so the path length is what bounds items nested
        // through several sequences.
        if (depth > kMaxProjectItemDepth || m_itemPath.size() > kMaxProjectItemDepth ||
            m_itemPath.count(item.get()) != 0)
            throw std::runtime_error("ERROR PROJECT ITEM USED RECURSIVITY");
        item->isUsed = true;
        if (!m_itemWalks.insert(item.get()).second)
            return;
        m_itemPath.insert(item.get());
        walkEffects(item->effects, depth + 1, depth + 1);
        if (const std::shared_ptr<MediaInfos> proxy = item->proxyMedia.lock())
            proxy->isUsed = true;
        for (const std::weak_ptr<MediaInfos>& entry : item->medias)
            if (const std::shared_ptr<MediaInfos> media = entry.lock())
                media->isUsed = true;
        for (const std::weak_ptr<ProjectItemInfos>& entry : item->linkedProjectItems) {
            const std::shared_ptr<ProjectItemInfos> linked = entry.lock();
            // Linked items may point back to one that is still being walked. Its isUsed is already
            // true, so it is skipped here instead of being reported as a cycle.
            if (linked && !linked->isUsed)
                walkProjectItem(depth + 1, linked);
        }
        m_itemPath.erase(item.get());
    }

private:
    using WalkKey = std::tuple<const SequenceInfos*, bool, int64_t, int64_t, std::vector<const TrackInfos*>>;

    // Sequences used by an effect have no parent clip, so they are walked whole with all their
    // video and audio tracks. The two depths are separate because a clip's effects start a new
    // item depth but continue the sequence depth.
    void walkEffects(const std::vector<EffectInfos>& effects, size_t itemDepth, size_t sequenceDepth) {
        for (const EffectInfos& effect : effects) {
            for (const std::weak_ptr<ProjectItemInfos>& entry : effect.projectItemDeps)
                if (const std::shared_ptr<ProjectItemInfos> dependency = entry.lock())
                    walkProjectItem(itemDepth, dependency);
            for (const std::weak_ptr<SequenceInfos>& entry : effect.sequenceDeps)
                if (const std::shared_ptr<SequenceInfos> dependency = entry.lock())
                    walkSequence(sequenceDepth, dependency, nullptr, -1, -1);
        }
    }

    void walkTrack(size_t depth, const SequenceInfos& owner, const Stretch& stretch,
                   const TrackInfos& track) {
        for (const auto& [index, entry] : track.trackItems)
            if (const std::shared_ptr<TrackItemInfos> item = entry.lock())
                walkItem(depth, owner, stretch, item);
    }

    void walkItem(size_t depth, const SequenceInfos& owner, const Stretch& stretch,
                  const std::shared_ptr<TrackItemInfos>& item) {
        if (stretch.partial && !overlaps(stretch, *item))
            return;
        // Clips inside a graphic reference sequence are not marked themselves, yet their parts are
        // recorded and what they use is still walked.
        if (!owner.isAEgraphicRef)
            item->isUsed = true;
        const Part part = usedPart(stretch, *item);
        // Merged rather than assigned, because other stretches and earlier walks may have recorded
        // parts of the same clip.
        ProjectInfos::mergeUsedPart(item->usedInTimelineParts, part);
        walkEffects(item->effects, 0, depth + 1);
        if (const std::shared_ptr<ProjectItemInfos> shownItem = item->projectItem_ref.lock()) {
            walkProjectItem(0, shownItem);
            const std::shared_ptr<SequenceInfos> shown = shownItem->sequence.lock();
            // The clip becomes the parent and its part the limit, which is how a stretch carries
            // down through nested levels.
            if (shown && !item->isMergedClipComponent && m_options.getNestedSequencesInfos)
                walkSequence(depth + 1, shown, item, part.first, part.second);
        }
        const std::shared_ptr<SequenceInfos> remix = item->remixSequence.lock();
        // A remix is followed whether or not nested sequences are asked for.
        if (item->isRemixClip && remix)
            walkSequence(depth + 1, remix, item, part.first, part.second);
        if (const std::shared_ptr<MediaInfos> media = item->mediaOtherDep.lock())
            media->isUsed = true;
    }

    // Transitions widen the item on the timeline, whatever their bounds say.
    static bool overlaps(const Stretch& stretch, const TrackItemInfos& item) {
        int64_t start = item.start;
        int64_t end = item.end;
        if (const std::shared_ptr<TransitionInfos> head = item.headTransition.lock()) {
            if (head->start > item.start)
                resultLog("operator()")
                    .log(QV_LOG_ERR, "Input Transition has Start higher than clip start !");
            start = head->start;
        }
        if (const std::shared_ptr<TransitionInfos> tail = item.tailTransition.lock()) {
            if (tail->end < item.end)
                resultLog("operator()").log(QV_LOG_ERR, "Output Transition has End lower than clip end !");
            end = tail->end;
        }
        // Touching ends do not overlap: a stretch from 100 to 200 leaves out a clip that starts at
        // 200.
        return stretch.in < end && stretch.out > start;
    }

    // Cuts the stretch to the clip, with -1 for an end that it reaches or passes: for a clip from
    // 100 to 200, a stretch from 120 to 250 gives (120, -1). The comparison uses the clip's own
    // bounds without transitions, so -1 also lets narrowToPart keep a widened end.
    static Part usedPart(const Stretch& stretch, const TrackItemInfos& item) {
        if (!stretch.partial)
            return {-1, -1};
        return {stretch.in <= item.start ? -1 : stretch.in, stretch.out >= item.end ? -1 : stretch.out};
    }

    const ProjectInfosOptions& m_options;
    // The two path sets hold what is being walked now and shrink on return; the two walk sets keep
    // what was started and only grow.
    std::set<const SequenceInfos*> m_sequencePath;
    std::set<const ProjectItemInfos*> m_itemPath;
    std::set<WalkKey> m_sequenceWalks;
    std::set<const ProjectItemInfos*> m_itemWalks;
};

// Here touching ends do count, so (10, 20) and (20, 30) merge. A -1 is open on its side and rules
// nothing out there.
bool partsOverlap(const Part& stored, const Part& part) {
    if (stored.second != -1 && part.first != -1 && part.first > stored.second)
        return false;
    return !(stored.first != -1 && part.second != -1 && part.second < stored.first);
}

void* runWork(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return nullptr;
}

// One stack for every walk of the process: a new stack per walk would fault its pages in again each time
// (a project starts hundreds of walks). Mapped once and kept until the process ends.
class WalkStack {
public:
    static WalkStack& instance() {
        // A function-local static is initialised once even when several threads arrive together.
        static WalkStack stack;
        return stack;
    }

    std::mutex& mutex() { return m_mutex; }
    void* bottom() const { return m_bottom; }

private:
    WalkStack() {
        void* region = mmap(nullptr, kGuardBytes + kWalkStackBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        // The stack grows downward, so the protected bytes lie at the low end and the usable stack
        // begins above them. If mapping or protection fails, the bottom stays null and
        // runOnLargeStack throws.
        if (region != MAP_FAILED && mprotect(region, kGuardBytes, PROT_NONE) == 0)
            m_bottom = static_cast<char*>(region) + kGuardBytes;
    }

    std::mutex m_mutex;
    void* m_bottom = nullptr;
};

// A walk nests several frames per level, far more than a default stack holds at the depth limit, so it
// runs on a thread of its own on the walk stack; its exception is passed back to the caller.
void runOnLargeStack(const std::function<void()>& walk) {
    std::exception_ptr failure;
    std::function<void()> work = [&walk, &failure]() {
        try {
            walk();
        } catch (...) {
            // An exception leaving the thread's start routine would end the process, so it is
            // stored and rethrown after the join.
            failure = std::current_exception();
        }
    };
    WalkStack& stack = WalkStack::instance();
    // Held until after the join, because two threads must never run on the one shared stack.
    const std::lock_guard<std::mutex> lock(stack.mutex());
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_t thread;
    const int created =
        stack.bottom() && pthread_attr_setstack(&attributes, stack.bottom(), kWalkStackBytes) == 0
            ? pthread_create(&thread, &attributes, runWork, &work)
            : -1;
    pthread_attr_destroy(&attributes);
    if (created != 0)
        throw std::runtime_error("ERROR - Impossible to start the used state walk");
    // The join also keeps `work` and `failure`, which live in this frame, valid for the thread and
    // makes `failure` readable here.
    pthread_join(thread, nullptr);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void ProjectInfos::addUsedStateRecursively(int depth, std::shared_ptr<SequenceInfos> sequence,
                                           std::shared_ptr<TrackItemInfos> parentTrackItem, int64_t partStart,
                                           int64_t partEnd) {
    if (!sequence)
        return;
    runOnLargeStack([&]() {
        // A negative depth would become a huge size_t and fail the limit at once, so it is raised
        // to 0.
        UsedStateWalk(options).walkSequence(static_cast<size_t>(std::max(depth, 0)), sequence,
                                            parentTrackItem, partStart, partEnd);
    });
}

void ProjectInfos::setProjectItemAndMediaUsedRecursively(int depth, std::shared_ptr<ProjectItemInfos> item) {
    if (item)
        runOnLargeStack(
            [&]() { UsedStateWalk(options).walkProjectItem(static_cast<size_t>(std::max(depth, 0)), item); });
}

// Adds a part and keeps the list sorted and disjoint. Adding (15, 35) to (10, 20) and (30, 40)
// removes both and stores (10, 40).
void ProjectInfos::mergeUsedPart(std::vector<std::pair<int64_t, int64_t>>& parts,
                                 std::pair<int64_t, int64_t> part) {
    Part merged = part;
    int merges = 0;
    while (merges < kMaxMerges) {
        auto found = parts.begin();
        // Comparing with `part` rather than `merged` is enough as long as the stored parts are
        // disjoint: one that misses `part` cannot touch another that was merged into it.
        while (found != parts.end() && !partsOverlap(*found, part))
            ++found;
        if (found == parts.end())
            break;
        // An open end on either side wins, so (-1, -1) absorbs every stored part.
        if (found->first == -1 || part.first == -1)
            merged.first = -1;
        else if (found->first < part.first)
            merged.first = found->first;
        if (found->second == -1 || part.second == -1)
            merged.second = -1;
        else if (found->second > part.second)
            merged.second = found->second;
        parts.erase(found);
        ++merges;
    }
    if (merges >= kMaxMerges - 1)
        resultLog("operator()")
            .log(QV_LOG_ERR, "Security Index ERROR in while loop for Merged blocks usedInTimelineParts");
    auto place = parts.begin();
    // Since -1 is lower than any tick from 0 up, a part open at its start sorts first.
    while (place != parts.end() && place->first <= merged.first)
        ++place;
    parts.insert(place, merged);
}
