#include "medialib/sound_device.h"

namespace mira::medialib {

SoundDevice::~SoundDevice() {
  own_sink_.reset();
  own_mixer_.reset();
}

const MiraMixerApi* SoundDevice::CallerDevice() const {
  if (!variable_ || !*variable_) return nullptr;
  const auto* api = static_cast<const MiraMixerApi*>(*variable_);
  // A provider of another layout is not used: nothing of it can be trusted.
  if (api->version < MIRA_MIXER_API_VERSION || api->size < sizeof(MiraMixerApi)) return nullptr;
  bool complete = api->create_voice && api->destroy_voice && api->write && api->fill && api->play && api->stop &&
                  api->status && api->get_position && api->set_position && api->set_volume && api->set_pan &&
                  api->clock_ms;
  return complete ? api : nullptr;
}

const MiraMixerApi* SoundDevice::OpenOwn() {
  own_mixer_ = std::make_unique<platform::AudioMixer>();
  std::string why;
  own_sink_ = platform::OpenSdlAudioSink(*own_mixer_, why);
  // Without a sound card voices still play (silently), so that positions advance and sounds end.
  if (!own_sink_) own_sink_ = std::make_unique<platform::NullAudioSink>(*own_mixer_);
  return own_mixer_->Api();
}

const MiraMixerApi* SoundDevice::Get() {
  if (own_mixer_) return last_ = own_mixer_->Api();
  if (const MiraMixerApi* caller = CallerDevice()) return last_ = caller;
  return last_ = OpenOwn();
}

uint32_t SoundDevice::ClockMs() {
  if (last_) return last_->clock_ms(last_->context);
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace mira::medialib
