-- Terminal refunds of a sale's bank card transactions, registered as soon
-- as the terminal approved them (f_Poslsh the refund's own serial, which a
-- terminal may repeat for another transaction: a refund is its sale,
-- transaction, serial and amount), before their return is recorded: f_Ydjh the sale, f_YposLsh its transaction,
-- f_Jyje the refund in fen (negative), f_Thje the whole bank card refund it
-- is part of (fen), f_Syybm the cashier and f_Djh the return number the
-- till had then; the card record's own columns as the return stores them.
-- f_Thdjh is the recorded return it became part of, null until then: a
-- refund not yet part of a return counts against what is left of its
-- transaction by itself.
CREATE TABLE tbHostCardRefund (
    f_Poslsh  VARCHAR(20) NOT NULL,
    f_Ydjh    VARCHAR(20) NOT NULL,
    f_YposLsh VARCHAR(20) NOT NULL,
    f_Jyje    BIGINT NOT NULL,
    f_Thje    BIGINT NOT NULL,
    f_Syybm   VARCHAR(20) NOT NULL,
    f_Djh     VARCHAR(20) NOT NULL,
    f_Bmbm    VARCHAR(20) NOT NULL DEFAULT '',
    f_Rzrq    VARCHAR(20) NOT NULL DEFAULT '',
    f_Jydm    VARCHAR(20) NOT NULL DEFAULT '',
    f_Khxx    VARCHAR(40) NOT NULL DEFAULT '',
    f_Jysk    VARCHAR(10) NOT NULL DEFAULT '',
    f_Jyrq    VARCHAR(10) NOT NULL DEFAULT '',
    f_2gxx    VARCHAR(255) NOT NULL DEFAULT '',
    f_3gxx    VARCHAR(255) NOT NULL DEFAULT '',
    f_zdxx    VARCHAR(20) NOT NULL DEFAULT '',
    f_Thdjh   VARCHAR(20),
    f_Sj      VARCHAR(19) NOT NULL DEFAULT '',
    PRIMARY KEY (f_Ydjh, f_YposLsh, f_Poslsh, f_Jyje)
);
