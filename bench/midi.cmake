# The MIDI sequencer and synthesiser (its comparison is one of the media ones).
mira_bench(midi DEPS mira_media mira_build)
