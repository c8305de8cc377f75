mira_fuzz(markup DEPS mira_text)
mira_fuzz(glyph_stream DEPS mira_text)
mira_fuzz(text_settings DEPS mira_text)
