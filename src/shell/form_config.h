// The settings dialog "動作設定": whether sound goes through the sound device (check box
// "DirectSoundを使用する(&S)"), and the wave-out path's delay on a slider of five positions
// (100 ms each) with its "%dms" label, which only applies, and is only enabled, when the check
// box is clear. OK writes both into game.ini; キャンセル writes nothing.
//
// This is the dialog's state and rules; the window that shows it needs the player's text
// drawing, which the shell does not have yet, so "/config" still says it is unavailable.
#pragma once
#include <cstdint>
#include <string>

namespace mira {

namespace platform {
class IniFile;
}

class TFormConfig {
 public:
  static constexpr int32_t kMinPosition = 1, kMaxPosition = 5;

  // The dialog as it opens on game.ini's values (a missing file reads as empty).
  explicit TFormConfig(const platform::IniFile& ini);

  bool CheckSound() const { return check_sound_; }
  void SetCheckSound(bool on) { check_sound_ = on; }
  int32_t Position() const { return position_; }
  // Moves the slider; positions outside 1..5 stop at the nearer end.
  void SetPosition(int32_t position);
  // The slider and both its labels are enabled exactly when the check box is clear.
  bool DelayEnabled() const { return !check_sound_; }
  // The right-aligned label beside the slider: "%dms" of position x 100 (CP932).
  std::string DelayLabel() const;
  // OK: the check box and the delay into [Sound] (the caller saves the file).
  void WriteTo(platform::IniFile& ini) const;

 private:
  bool check_sound_ = true;
  int32_t position_ = kMaxPosition;
};

}  // namespace mira
