#pragma once

// The two numberings of video, audio and data in a parsed project.
namespace prprojXML {

// What the video, audio and data rows of the sequence and component families hand their reader (and a
// fix processor) as `type`.
enum TrackKind : int { kVideoKind = 0, kAudioKind = 1, kDataKind = 2 };

// What a track group or track keeps as its `type`: the kind of the row that read it plus one, 0 while the
// record is only referred to. The data type also covers caption-data and audio-mix tracks.
enum TrackType : int {
    kUnresolvedTrackType = 0,
    kVideoTrackType = 1,
    kAudioTrackType = 2,
    kDataTrackType = 3
};

constexpr TrackType trackTypeOfKind(int kind) {
    return static_cast<TrackType>(kind + 1);
}

} // namespace prprojXML
