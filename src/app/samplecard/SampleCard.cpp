// The sample card's recordings.
#include "app/samplecard/SampleCard.h"

#include "app/samplecard/RecordingCardBuilder.h"

bool MakeSampleCard(const std::string& path)
{
    CardImageBuilder::Options options;
    options.cardBytes = RecordingCardBuilder::kDefaultCardBytes;
    options.timeZoneHours = 0;
    RecordingCardBuilder card(options);

    RecordingSpec spec;  // two channels side by side
    spec.sectorChunks = true;
    spec.seconds = 4;
    spec.gps = RecordingFileBuilder::Track(4);
    spec.gsensor = RecordingFileBuilder::Samples(8);
    card.AddGroup(1, 3, spec);

    spec.group = 2;
    RecordingCardBuilder::AddSeconds(spec.startTime, 600);
    constexpr uint8_t kLocked = 0x02;
    card.AddGroup(2, 2, spec, kLocked);

    RecordingSpec hd = spec;  // one HD channel
    hd.width = 1280;
    hd.height = 720;
    hd.group = 3;
    RecordingCardBuilder::AddSeconds(hd.startTime, 600);
    card.AddGroup(3, 2, hd);

    RecordingSpec damaged = spec;
    damaged.group = 4;
    // Never closed: the recorder writes the index and the frame count at 48
    // when it closes a file, so neither is there.
    damaged.writeIndex = false;
    damaged.avihTotalFrames = 0;
    RecordingCardBuilder::AddSeconds(damaged.startTime, 600);
    card.AddRecording(damaged);
    return card.Save(path);
}
