-- Returns against recorded sales. Per line of an original sale: what was
-- sold, what has been returned and refunded so far. A return books its
-- quantity here with the check in the same statement, so that two tills
-- cannot both take back the last unit of a line.
CREATE TABLE tbHostReturnLine (
    f_Ydjh VARCHAR(20) NOT NULL,
    f_Dnxh INTEGER NOT NULL,
    f_Xssl DOUBLE PRECISION NOT NULL,
    f_Thsl DOUBLE PRECISION NOT NULL DEFAULT 0,
    f_Thje DOUBLE PRECISION NOT NULL DEFAULT 0,
    PRIMARY KEY (f_Ydjh, f_Dnxh)
);

-- Per payment kind (and card or customer) of an original sale: what it paid
-- and what has been refunded to it so far, booked with its check as above.
CREATE TABLE tbHostRefund (
    f_Ydjh VARCHAR(20) NOT NULL,
    f_Zffs INTEGER NOT NULL,
    f_Hykh VARCHAR(30) NOT NULL,
    f_Zfje DOUBLE PRECISION NOT NULL,
    f_Thje DOUBLE PRECISION NOT NULL DEFAULT 0,
    PRIMARY KEY (f_Ydjh, f_Zffs, f_Hykh)
);

-- Each return document (in the sale tables of month f_Ny, f_Xsfs 9) and
-- the sale it returns (recorded in month f_Yny).
CREATE TABLE tbHostReturn (
    f_Djh  VARCHAR(20) NOT NULL PRIMARY KEY,
    f_Ny   VARCHAR(6) NOT NULL,
    f_Ydjh VARCHAR(20) NOT NULL,
    f_Yny  VARCHAR(6) NOT NULL
);
CREATE INDEX tbHostReturn_Ydjh ON tbHostReturn (f_Ydjh);
