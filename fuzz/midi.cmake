mira_fuzz(midi_file DEPS mira_media)
