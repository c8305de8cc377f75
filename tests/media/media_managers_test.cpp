// The parts of the MIDI and CD managers that need no files: device names, track numbers and the
// CD volume's linear scale.
#include <gtest/gtest.h>

#include "media/cdda_manager.h"
#include "media/midi_manager.h"

namespace mira {
namespace {

TEST(MidiDevices, TheMapperComesFirstAndStandsForAnyIndexOutsideTheList) {
  TMidiManager m;
  ASSERT_EQ(m.DeviceCount(), 2);
  const std::string mapper = "MIDIマッパー";
  EXPECT_EQ(m.DeviceName(0), mapper);
  EXPECT_EQ(m.DeviceName(1), "FluidSynth");
  EXPECT_EQ(m.DeviceName(-1), mapper);
  EXPECT_EQ(m.DeviceName(2), mapper);
  struct {
    int32_t index;
    std::string selected;
  } by_index[] = {{1, "FluidSynth"}, {7, "FluidSynth"}, {-3, mapper}};
  for (const auto& c : by_index) {
    m.SelectDevice(c.index);
    EXPECT_EQ(m.SelectedDevice(), c.selected) << c.index;
  }
  m.SelectDevice(std::string("FluidSynth"));
  EXPECT_EQ(m.SelectedDevice(), "FluidSynth");
  m.SelectDevice(std::string("no such device"));
  EXPECT_EQ(m.SelectedDevice(), mapper);
}

TEST(CdTracks, NumbersComeFromTheNameAfterItsPrefix) {
  struct {
    const char* name;
    int32_t track;
  } cases[] = {{"CD_2", 2}, {"cd_12", -1}, {"CD_02", 2}, {"CD_", -1}, {"CD_x", -1}, {"CD_2a", -1},
               {"CD_-1", -1}, {"XD_2", -1}, {"CD_123456789", 123456789}, {"CD_1234567890", -1}};
  for (const auto& c : cases) EXPECT_EQ(TCddaManager::TrackNumber(c.name), c.track) << c.name;
}

TEST(CdTracks, VolumeScalesTheLineLinearly) {
  // -5000 silent, 0 full, the middle half the amplitude (about -6 dB).
  struct {
    int32_t volume, level;
  } cases[] = {{0, 0}, {500, 0}, {-2500, -602}, {-4000, -1398}, {-5000, -10000}, {-10000, -10000}};
  for (const auto& c : cases) EXPECT_EQ(TCddaItem::LineLevel(c.volume), c.level) << c.volume;
}

}  // namespace
}  // namespace mira
