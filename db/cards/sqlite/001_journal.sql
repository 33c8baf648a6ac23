-- The journal of charges, one row per payment id ("pay:" + id): a charge
-- ('done', then perhaps 'reversed') or an id closed without one ('void').

CREATE TABLE IF NOT EXISTS card_journal (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    request_key       TEXT NOT NULL UNIQUE,
    card_type         TEXT NOT NULL,
    card_no           TEXT NOT NULL,
    document_no       TEXT NOT NULL,
    unit_code         TEXT NOT NULL,
    amount_fen        BIGINT NOT NULL,
    balance_after_fen BIGINT,
    cashier_code      TEXT,
    cashier_name      TEXT,
    station_no        TEXT,
    -- local time, ISO 8601
    created_at        TEXT NOT NULL,
    state             TEXT NOT NULL DEFAULT 'done',
    -- the till that charged or closed the id
    till              TEXT
);
