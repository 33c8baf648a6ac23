-- Refunds of member card charges: a charge keeps what was refunded of it;
-- a refund's row (request key "refund:" + id, state 'refund', a negative
-- amount, under the return's number) names the sale it refunds.
ALTER TABLE card_journal ADD COLUMN refunded_fen BIGINT NOT NULL DEFAULT 0;
ALTER TABLE card_journal ADD COLUMN sale_document_no TEXT;
