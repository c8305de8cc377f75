mira_fuzz(tsv_table DEPS mira_tables)
mira_fuzz(table_form DEPS mira_tables)
