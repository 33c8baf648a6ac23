-- Card server database: member cards and welfare certificates. Portable SQL
-- for SQLite and PostgreSQL; the journal's key differs and is in the
-- backend's own 001 file. IF NOT EXISTS: a database made before these files
-- keeps its tables.

CREATE TABLE IF NOT EXISTS member_card (
    card_no         TEXT PRIMARY KEY,
    member_account  TEXT NOT NULL,
    password_hash   TEXT NOT NULL,
    balance_fen     BIGINT NOT NULL CHECK (balance_fen >= 0),
    points          BIGINT NOT NULL DEFAULT 0,
    status          TEXT NOT NULL DEFAULT 'active',
    failed_attempts BIGINT NOT NULL DEFAULT 0,
    -- local time, ISO 8601; NULL: not locked
    locked_until    TEXT
);

CREATE TABLE IF NOT EXISTS welfare_certificate (
    certificate_no   TEXT PRIMARY KEY,
    face_value_fen   BIGINT NOT NULL CHECK (face_value_fen > 0),
    deduction_fen    BIGINT NOT NULL DEFAULT 0,
    state            TEXT NOT NULL DEFAULT 'unused',
    used_document_no TEXT,
    used_unit_code   TEXT,
    used_at          TEXT
);
