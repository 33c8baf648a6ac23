-- The day's journal is read by time; closed ids are cleared by it.
CREATE INDEX IF NOT EXISTS card_journal_created_at ON card_journal (created_at);
