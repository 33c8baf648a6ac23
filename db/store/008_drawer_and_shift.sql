-- Every opening of a till's cash drawer: the till (f_Zd), its serial number
-- there, the cashier, why (销售, 退货, 无销售, 存取款), the document it
-- opened for and who authorized an opening without one.
CREATE TABLE tbDrawerLog (
    f_Zd    VARCHAR(60) NOT NULL,
    f_Xh    INTEGER NOT NULL,
    f_Syybm VARCHAR(20) NOT NULL,
    f_Yy    VARCHAR(20) NOT NULL,
    f_Djh   VARCHAR(20) NOT NULL DEFAULT '',
    f_Sqr   VARCHAR(20) NOT NULL DEFAULT '',
    f_Sj    VARCHAR(19) NOT NULL,
    PRIMARY KEY (f_Zd, f_Xh)
);

-- A cashier's shift at a till: its number there, the cashier, the opening
-- float (备用金), when it opened and closed ('' while open) and the number
-- of its Z report (0 while open).
CREATE TABLE tbShift (
    f_Zd    VARCHAR(60) NOT NULL,
    f_Bc    INTEGER NOT NULL,
    f_Syybm VARCHAR(20) NOT NULL,
    f_Syymc VARCHAR(40) NOT NULL DEFAULT '',
    f_Byj   DOUBLE PRECISION NOT NULL,
    f_Kssj  VARCHAR(19) NOT NULL,
    f_Jssj  VARCHAR(19) NOT NULL DEFAULT '',
    f_Zh    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (f_Zd, f_Bc)
);

-- Cash put into (f_Je above 0) or taken out of (below 0) the drawer during
-- a shift, with the reason and who authorized it.
CREATE TABLE tbShiftCash (
    f_Zd  VARCHAR(60) NOT NULL,
    f_Bc  INTEGER NOT NULL,
    f_Xh  INTEGER NOT NULL,
    f_Je  DOUBLE PRECISION NOT NULL,
    f_Yy  VARCHAR(60) NOT NULL,
    f_Sqr VARCHAR(20) NOT NULL DEFAULT '',
    f_Sj  VARCHAR(19) NOT NULL,
    PRIMARY KEY (f_Zd, f_Bc, f_Xh)
);

-- Z reports, numbered per till without gaps when their shift closes and
-- never changed: the counted, expected and difference of the cash, the card
-- slips counted (-1: not counted) and the report's text as printed.
CREATE TABLE tbShiftZ (
    f_Zd    VARCHAR(60) NOT NULL,
    f_Zh    INTEGER NOT NULL,
    f_Bc    INTEGER NOT NULL,
    f_Syybm VARCHAR(20) NOT NULL,
    f_Kssj  VARCHAR(19) NOT NULL,
    f_Jssj  VARCHAR(19) NOT NULL,
    f_Ds    DOUBLE PRECISION NOT NULL,
    f_Yd    DOUBLE PRECISION NOT NULL,
    f_Ce    DOUBLE PRECISION NOT NULL,
    f_Kps   INTEGER NOT NULL DEFAULT -1,
    f_Nr    TEXT NOT NULL,
    PRIMARY KEY (f_Zd, f_Zh)
);
