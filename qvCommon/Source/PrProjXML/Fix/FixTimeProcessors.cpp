/*
 * Rewrites a project file line by line so that planned fix actions take effect on marker and
 * keyframe times, clip settings and track orders. Each public function returns a callback that
 * looks up an action by the element's id and edits `line` in place; a line without an action
 * passes unchanged. What must last from one line to the next is kept in the caller's `counter`.
 * Track orders also hold lines back in a shared buffer until their block closes. An action's
 * `success` is set once its edit has been made.
 */
#include "PrProjXML/Fix/FixTimeProcessors.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/HoldFrameFixAction.h"
#include "PrProjXML/Fix/IndexPermutation.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/Fix/MarkersFixAction.h"
#include "PrProjXML/Fix/SetSeqTrackOrderAction.h"
#include "PrProjXML/Fix/SetTrackItemInfosAction.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"
#include "Utils/qvLogging.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace {

using prprojXMLTools::checkTagSimpleValue;

// The marker time is the text between this prefix and the "}" that ends it.
const char kMarkerStart[] = "\"mStartTime\":{\"ticks\":";
const char kLineEnd[] = "\n";

// What fixClipTag has done in the current element, kept in its counter.
constexpr int kInPointSet = 2;
// Each flag is a bit of its own, so one int records several changes: in and out points together
// give 2 | 4 = 6.
constexpr int kOutPointSet = 4;
constexpr int kAdjustmentLayerAdded = 8;
constexpr int kGainSet = 16;

// Counter of the track-order processors once the element is known to be reordered.
constexpr int kReordered = 2;

using prprojXML::kAudioKind;

// ---- Markers --------------------------------------------------------------------------------------

void shiftMarkerStart(FixProject& fix, qvUtf8String& line, const qvUtf8String& id) {
    qvUtf8String ticks;
    if (!checkTagSimpleValue(line, kMarkerStart, "}", ticks))
        return;
    // The text test above comes first, so the action is looked up only for lines that hold a
    // marker start.
    const auto action = fix.findAction<MarkersFixAction>(fixMarkers_projectItem, id);
    if (!action)
        return;
    double start = 0.0;
    // An unreadable start is logged and stays in the file, and `success` is not set.
    if (!ticks.ToDouble(start)) {
        QV_LOG(QV_LOG_ERR, "Marker start is not a number for item " << action->itemID << " : " << ticks);
        return;
    }
    // The prefix is part of both texts, so that equal digits elsewhere on the line stay as they
    // are. A start of 1000 with a shift of 300 becomes 700, written with six decimals.
    const qvUtf8String oldText = qvUtf8String(kMarkerStart) + ticks;
    const qvUtf8String newText =
        qvUtf8String(kMarkerStart) + qvUtf8String::DoubleToString(start - action->ticksShift, 6);
    QV_LOG(QV_LOG_INFO,
           "Marker shifted for item " << action->itemID << " from " << oldText << " to " << newText);
    line.ReplaceString(oldText, newText);
    action->success = true;
}

// ---- Keyframes ------------------------------------------------------------------------------------

[[noreturn]] void failKeyframe(const char* text, const qvUtf8String& id) {
    const std::string message = text + id.Str();
    QV_LOG(QV_LOG_ERR, message);
    throw std::runtime_error(message);
}

// An integral time text stays integral; any other is written with two decimals.
qvUtf8String shiftKeyframe(const qvUtf8String& keyframe, const qvUtf8String& id,
                           const KeyframesFixAction& action) {
    // Only the first comma-separated field is the time; the others are joined back as they were.
    // With a shift of 300, "1000,5,0" becomes "700,5,0".
    std::vector<qvUtf8String> fields = keyframe.Split(",");
    if (fields.empty())
        failKeyframe("currentKeyframeElts is size 0 for keyframe ID ", id);
    double time = 0.0;
    if (!fields[0].ToDouble(time))
        failKeyframe("First element in keyframe is not number for keyframe ID ", id);
    const double shifted = time - action.ticksShift;
    QV_LOG(QV_LOG_INFO, "Keyframes shifted for item " << action.itemID << " from "
                                                      << qvUtf8String::DoubleToString(time, 2) << " to "
                                                      << qvUtf8String::DoubleToString(shifted, 2));
    // IsInt is asked of the old text, before the assignment replaces it: "1000" becomes "700",
    // while "1000.5" becomes "700.50".
    fields[0] = qvUtf8String::DoubleToString(shifted, fields[0].IsInt() ? 0 : 2);
    return qvUtf8String::Join(fields, qvUtf8Char(','));
}

// Empty pieces (a trailing ';', doubled separators) stay where they are.
qvUtf8String shiftKeyframes(const qvUtf8String& keyframes, const qvUtf8String& id,
                            const KeyframesFixAction& action, bool& shiftedAny) {
    // With a shift of 50, "100,1;200,2;" becomes "50,1;150,2;", the last separator included.
    std::vector<qvUtf8String> pieces = keyframes.Split(";");
    for (qvUtf8String& keyframe : pieces) {
        if (keyframe.Size() == 0)
            continue;
        keyframe = shiftKeyframe(keyframe, id, action);
        // Set only for a piece with text, so a list of bare separators does not make the action
        // successful.
        shiftedAny = true;
    }
    return qvUtf8String::Join(pieces, qvUtf8Char(';'));
}

// The project item's action wins over the track item's; the two shifts are not added together
// here.
std::shared_ptr<KeyframesFixAction> findKeyframesAction(FixProject& fix, const qvUtf8String& id) {
    if (auto action = fix.findAction<KeyframesFixAction>(fixKeyFrames_projectItem, id))
        return action;
    return fix.findAction<KeyframesFixAction>(fixKeyFrames_trackItem, id);
}

void shiftParamKeyframes(FixProject& fix, qvUtf8String& line, const qvUtf8String& id) {
    qvUtf8String keyframes;
    if (!checkTagSimpleValue(line, "<Keyframes>", "</Keyframes>", keyframes))
        return;
    const auto action = findKeyframesAction(fix, id);
    if (!action)
        return;
    // The whole list is read before anything is marked: a malformed keyframe leaves nothing done.
    bool shiftedAny = false;
    const qvUtf8String shifted = shiftKeyframes(keyframes, id, *action, shiftedAny);
    line.ReplaceString(keyframes, shifted);
    if (shiftedAny)
        action->success = true;
}

// ---- Clips ----------------------------------------------------------------------------------------

void fixHoldFrame(FixProject& fix, int type, qvUtf8String& line, const qvUtf8String& id,
                  const qvUtf8String& oldValue) {
    // An audio clip keeps its frame hold, and the action is not even looked up.
    if (type == kAudioKind)
        return;
    const auto action = fix.findAction<HoldFrameFixAction>(fixHoldFrame_trackItem, id);
    if (!action)
        return;
    // The double is written without decimals, as a whole number of ticks.
    const qvUtf8String newValue = qvUtf8String::DoubleToString(action->newHoldFrame, 0);
    QV_LOG(QV_LOG_INFO,
           "Hold Frame Fixed for item " << action->itemID << " from " << oldValue << " to " << newValue);
    line.ReplaceString(oldValue, newValue);
    action->success = true;
}

// Returns the bits of the points found on this line. The two tags may stand on different lines, so
// the caller gathers the bits in the element's counter until both are there.
int setInOutPoints(qvUtf8String& line, const SetTrackItemInfosAction& action) {
    int bits = 0;
    qvUtf8String inPoint;
    if (checkTagSimpleValue(line, "<InPoint>", "</InPoint>", inPoint)) {
        line.ReplaceString(inPoint, std::to_string(action.trackItemInPoint));
        bits |= kInPointSet;
    }
    qvUtf8String outPoint;
    if (checkTagSimpleValue(line, "<OutPoint>", "</OutPoint>", outPoint)) {
        line.ReplaceString(outPoint, std::to_string(action.trackItemOutPoint));
        bits |= kOutPointSet;
    }
    return bits;
}

// The new line follows the "</Clip>" line at that line's indentation.
int addAdjustmentLayer(qvUtf8String& line) {
    const uint64_t clipEnd = line.IndexOf("</Clip>");
    if (clipEnd == qvUtf8String::npos)
        return 0;
    // Everything before "</Clip>" is copied as the indentation, so a closing tag behind two tabs
    // gets an AdjustmentLayer line behind two tabs. The result is one string that holds two lines.
    line = line + kLineEnd + line.Substr(0, clipEnd) + "<AdjustmentLayer>true</AdjustmentLayer>";
    return kAdjustmentLayerAdded;
}

// An existing Gain value is replaced; a clip without one gets a Gain line before its
// AudioChannelLayout line, unless a Gain of the element has already been set.
int setGain(qvUtf8String& line, const qvUtf8String& gain, int counter) {
    qvUtf8String value;
    if (checkTagSimpleValue(line, "<Gain>", "</Gain>", value)) {
        line.ReplaceString(value, gain);
        return kGainSet;
    }
    if ((counter & kGainSet) == 0 &&
        checkTagSimpleValue(line, "<AudioChannelLayout>", "</AudioChannelLayout>", value)) {
        // The new line goes in front of the current one within the same string, with a fixed
        // indentation of two tabs.
        line = qvUtf8String("\t\t<Gain>") + gain + "</Gain>" + kLineEnd + line;
        return kGainSet;
    }
    return 0;
}

// A change the action does not ask for counts as done. An action with in and out points and a gain
// needs the bits 2, 4 and 16, that is 22; one with a gain alone needs 16.
bool isEveryChangeMade(const SetTrackItemInfosAction& action, int bits) {
    const bool inOutDone =
        !action.setInOutPoints || ((bits & kInPointSet) != 0 && (bits & kOutPointSet) != 0);
    const bool adjustmentDone = !action.setAdjustmentLayer || (bits & kAdjustmentLayerAdded) != 0;
    const bool gainDone = action.audioGain.Size() == 0 || (bits & kGainSet) != 0;
    return inOutDone && adjustmentDone && gainDone;
}

// A gain set on this line counts from the next one: the element's end line passes here too.
void applyTrackItemInfos(FixProject& fix, qvUtf8String& line, const qvUtf8String& id, int& counter) {
    const auto action = fix.findAction<SetTrackItemInfosAction>(setTrackItemInfos, id);
    if (!action)
        return;
    // Starts from the bits of the element's earlier lines, since the changes can be spread over
    // several lines.
    int bits = counter;
    if (action->setInOutPoints)
        bits |= setInOutPoints(line, *action);
    if (action->setAdjustmentLayer)
        bits |= addAdjustmentLayer(line);
    // The gain bit below goes into `counter` but not into `bits`. For an action with a gain alone,
    // the line that sets it ends with `counter` at 16 and `bits` at 0; the next line starts with
    // `bits` at 16 and marks the action successful.
    counter = bits;
    // The adjustment layer bit means that "</Clip>" has been reached, so from there on no gain is
    // looked for.
    if (action->audioGain.Size() != 0 && (counter & kAdjustmentLayerAdded) == 0)
        counter |= setGain(line, action->audioGain, counter);
    if (isEveryChangeMade(*action, bits))
        action->success = true;
}

// ---- Track orders ---------------------------------------------------------------------------------

const std::vector<int>& orderForType(const SetSeqTrackOrderAction& action, int type) {
    // Any type other than kAudioKind gets the video order.
    return type == kAudioKind ? action.audioTrackFromOldIndexToNew : action.videoTrackFromOldIndexToNew;
}

// The value is found only when ObjectURef follows Index directly.
qvUtf8String trackLineIndex(const qvUtf8String& line) {
    return prprojXMLTools::getStringBetween(line, "Index=\"", "\" ObjectURef");
}

// The Index attributes of the lines, when they are exactly 0 to n-1.
std::optional<std::vector<int>> oldTrackIndices(const std::vector<qvUtf8String>& lines) {
    // Three lines with indices 0, 2, 1 give {0, 2, 1}. Two lines with 0 and 2 fail the range test,
    // and 0 and 0 fail the permutation test.
    std::vector<int> indices;
    for (const qvUtf8String& line : lines) {
        long index = 0;
        const qvUtf8String text = trackLineIndex(line);
        if (!text.IsInt() || !text.ToInt(index) || index < 0 || static_cast<size_t>(index) >= lines.size())
            return std::nullopt;
        indices.push_back(static_cast<int>(index));
    }
    if (!isIndexPermutation(indices))
        return std::nullopt;
    return indices;
}

// Each line moves to the place its old index maps to and carries that place as its new Index, so
// that the Track lines agree with the renumbered ClipTrack elements.
std::optional<std::vector<qvUtf8String>> reorderTrackLines(const std::vector<qvUtf8String>& lines,
                                                           const std::vector<int>& order,
                                                           const qvUtf8String& id) {
    if (order.size() != lines.size()) {
        QV_LOG(QV_LOG_ERR, "ERROR : Track Order has not the good size !" << id);
        return std::nullopt;
    }
    const std::optional<std::vector<int>> oldIndices = oldTrackIndices(lines);
    // With both permutations confirmed, each old index has an entry in `order` and each slot of
    // `placed` is filled exactly once. Without this test a track line could overwrite another and
    // leave an empty slot.
    if (!isIndexPermutation(order) || !oldIndices) {
        QV_LOG(QV_LOG_ERR, "ERROR : Track Order does not match the Track lines, block left as it is !" << id);
        return std::nullopt;
    }
    std::vector<qvUtf8String> placed(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // `order` is looked up by the line's own Index, not by its position in the block. With
        // order {2, 0, 1}, the line with Index 0 goes to slot 2, the one with 1 to slot 0 and the
        // one with 2 to slot 1.
        const int newIndex = order[static_cast<size_t>((*oldIndices)[i])];
        qvUtf8String line = lines[i];
        // The quotes belong to the search text, so that replacing Index 1 leaves a longer number
        // such as 12 alone.
        prprojXMLTools::ReplaceAll(line, qvUtf8String("Index=\"") + trackLineIndex(line) + "\"",
                                   "Index=\"" + std::to_string(newIndex) + "\"");
        placed[static_cast<size_t>(newIndex)] = line;
    }
    return placed;
}

// The held lines and the closing line become one string, because the callback has only the current
// `line` to write them through.
qvUtf8String joinBlock(const std::vector<qvUtf8String>& lines, const qvUtf8String& lastLine) {
    qvUtf8String block;
    for (const qvUtf8String& line : lines)
        block += line + kLineEnd;
    return block + lastLine;
}

bool isTrackGroupEnd(const qvUtf8String& line, int type) {
    return line.Includes(type == kAudioKind ? "</AudioTrackGroup>" : "</VideoTrackGroup>");
}

// A block left as it was makes its action unsuccessful for good: a later block of the same action
// must not report it done.
class TrackGroupReorder {
public:
    TrackGroupReorder(FixProject& fix, std::shared_ptr<std::vector<qvUtf8String>> buffer)
        : m_fix(fix), m_buffer(std::move(buffer)) {}

    // A "<Tracks " line looks up the action and goes out unchanged. If there is one, the lines
    // after it are held back until "</Tracks>" or the end of the group; if not, the counter is not
    // set and they pass through.
    void operator()(int type, qvUtf8String& line, const qvUtf8String& id, bool isBegin, int& counter,
                    bool& removeLine) {
        // The buffer is shared by the video and audio rows, so each element starts by emptying it.
        if (isBegin) {
            m_buffer->clear();
        } else if (line.Includes("<Tracks ")) {
            m_action = m_fix.findAction<SetSeqTrackOrderAction>(setSeqTrackOrder, id);
            if (m_action)
                counter = kReordered;
        } else if (counter == kReordered) {
            // Both closing tags are tested before a line is held back: the held lines are written
            // in front of one of them and would stay in the buffer if that line were held too.
            if (line.Includes("</Tracks>"))
                closeBlock(type, line, id, counter);
            else if (isTrackGroupEnd(line, type))
                flushUnclosedBlock(line, id);
            else
                holdBack(line, removeLine);
        }
    }

private:
    // Takes the line out of its old place; its text comes back later through joinBlock.
    void holdBack(const qvUtf8String& line, bool& removeLine) {
        m_buffer->push_back(line);
        removeLine = true;
    }

    // Relies on operator() setting the counter only when it has found `m_action`, which is used
    // here without a null test.
    void closeBlock(int type, qvUtf8String& line, const qvUtf8String& id, int& counter) {
        const auto reordered = reorderTrackLines(*m_buffer, orderForType(*m_action, type), id);
        if (reordered) {
            line = joinBlock(*reordered, line);
            if (m_failed.count(m_action.get()) == 0)
                m_action->success = true;
        } else {
            // Each held line was removed from the output, so on failure too they must be written,
            // in their old order.
            line = joinBlock(*m_buffer, line);
            markFailed(*m_action);
        }
        m_buffer->clear();
        // Lines after the block pass through until another "<Tracks " line.
        counter = 0;
    }

    // Runs when the group ends while lines are still held. They are put in front of the end tag,
    // so that none is lost.
    void flushUnclosedBlock(qvUtf8String& line, const qvUtf8String& id) {
        QV_LOG(QV_LOG_ERR, "ERROR : Tracks block not closed, Track lines written as they were !" << id);
        markFailed(*m_action);
        line = joinBlock(*m_buffer, line);
        m_buffer->clear();
    }

    // Also clears `success`, which an earlier block of the same action may have set.
    void markFailed(PrProjAction& action) {
        m_failed.insert(&action);
        action.success = false;
    }

    FixProject& m_fix;
    std::shared_ptr<std::vector<qvUtf8String>> m_buffer;
    // The action of the Tracks block being held back.
    std::shared_ptr<SetSeqTrackOrderAction> m_action;
    // The pointers serve only as identities to compare; nothing is read through them.
    std::unordered_set<const PrProjAction*> m_failed;
};

// Gives the element the number that its Track line gets from the same order: with {2, 0, 1}, Index
// 0 becomes 2. A bad index or order is logged and leaves the line as it was.
void renumberClipTrackIndex(qvUtf8String& line, const qvUtf8String& id, const std::vector<int>& order) {
    const qvUtf8String old = prprojXMLTools::getStringBetween(line, "<Index>", "</Index>");
    long index = 0;
    if (!old.IsInt() || !old.ToInt(index)) {
        QV_LOG(QV_LOG_ERR, "Need to ReOrder Track : " << id << " - Line : " << line
                                                      << " - Impossible to parse Index as Int : " << old);
        return;
    }
    // Must come before the lookup at the end, which does no range check of its own.
    if (index < 0 || static_cast<size_t>(index) >= order.size()) {
        QV_LOG(QV_LOG_ERR, "Need to ReOrder Track : " << id << " - Line : " << line
                                                      << " - Old Index is not in vector : " << index
                                                      << " - Vector Size : " << order.size());
        return;
    }
    // Two tracks must never end up with one index.
    if (!isIndexPermutation(order)) {
        QV_LOG(QV_LOG_ERR, "Need to ReOrder Track : " << id << " - Line : " << line
                                                      << " - Track Order is not a permutation");
        return;
    }
    line.ReplaceString(old, std::to_string(order[static_cast<size_t>(index)]));
}

} // namespace

XML_TAG_PROCESSED::Callback fixMarkerTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id,
                  bool isBegin, int&, bool&) {
        if (!isBegin)
            shiftMarkerStart(fix, line, id);
    };
}

XML_TAG_PROCESSED::Callback fixComponentParamTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id,
                  bool isBegin, int&, bool&) {
        if (!isBegin)
            shiftParamKeyframes(fix, line, id);
    };
}

XML_TAG_PROCESSED::Callback fixClipTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int type, qvUtf8String& line, const qvUtf8String& id,
                  bool isBegin, int& counter, bool&) {
        if (isBegin)
            return;
        qvUtf8String holdStart;
        // A line with a FrameHoldStart value goes to the hold-frame fix alone. Every other line
        // after the first goes to applyTrackItemInfos, even without a value to change, because a
        // gain is confirmed one line late.
        if (checkTagSimpleValue(line, "<FrameHoldStart>", "</FrameHoldStart>", holdStart))
            fixHoldFrame(fix, type, line, id, holdStart);
        else
            applyTrackItemInfos(fix, line, id, counter);
    };
}

XML_TAG_PROCESSED::Callback fixTrackGroupTag(FixProject& fix,
                                             std::shared_ptr<std::vector<qvUtf8String>> trackLineBuffer) {
    // The callback holds this object through a shared_ptr, so copies of the callback share one
    // state: held lines, current action and failures.
    auto reorder = std::make_shared<TrackGroupReorder>(fix, std::move(trackLineBuffer));
    return [reorder](std::shared_ptr<ProjectInfosXML>, int type, qvUtf8String& line, const qvUtf8String& id,
                     bool isBegin, int& counter,
                     bool& removeLine) { (*reorder)(type, line, id, isBegin, counter, removeLine); };
}

XML_TAG_PROCESSED::Callback fixClipTrackTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int type, qvUtf8String& line, const qvUtf8String& id,
                  bool, int&, bool&) {
        if (!line.Includes("<Index>"))
            return;
        // Only the index is edited here; `success` is decided by the Tracks block in
        // TrackGroupReorder. Both must take the same order, or the ClipTrack numbers would no
        // longer match the Track lines.
        if (const auto action = fix.findAction<SetSeqTrackOrderAction>(setSeqTrackOrder, id))
            renumberClipTrackIndex(line, id, orderForType(*action, type));
    };
}
