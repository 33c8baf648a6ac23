-- The standby store's own tables, beside the store's schema. Applied on
-- every open; each statement may run again.

-- The number blocks this till holds (see tbHostNumberLease in the store):
-- f_Xyh is the next number not yet given to a document.
CREATE TABLE IF NOT EXISTS tbStandbyLease (
    f_Lx  VARCHAR(10) NOT NULL,
    f_Ny  VARCHAR(6) NOT NULL DEFAULT '',
    f_Qsh BIGINT NOT NULL,
    f_Zzh BIGINT NOT NULL,
    f_Xyh BIGINT NOT NULL,
    PRIMARY KEY (f_Lx, f_Ny, f_Qsh)
);

-- What the standby knows about its copy: "copied" the host time of the last
-- complete copy of the store (YYYYMMDDHHMMSS).
CREATE TABLE IF NOT EXISTS tbStandbyInfo (
    f_Key   VARCHAR(40) NOT NULL PRIMARY KEY,
    f_Value VARCHAR(255) NOT NULL
);

-- Sales recorded in the standby while the store could not be reached, in
-- the order they were recorded (f_Xh), each with its whole request (f_Nr,
-- see outbox.h) so that it is sent to the store through the same save.
-- f_Zt: 0 waiting to be sent, 1 stored by the store (f_Fssj when), 2 a
-- conflict (the store holds other content under the number; f_Xx says
-- which), kept until someone settles it.
CREATE TABLE IF NOT EXISTS tbStandbyOutbox (
    f_Xh     INTEGER PRIMARY KEY AUTOINCREMENT,
    f_Djh    VARCHAR(20) NOT NULL UNIQUE,
    f_Lx     INTEGER NOT NULL,
    f_Syybm  VARCHAR(20) NOT NULL,
    f_Ny     VARCHAR(6) NOT NULL,
    f_Nrzy   VARCHAR(64) NOT NULL,
    f_Nr     BLOB NOT NULL,
    f_Sj     VARCHAR(14) NOT NULL,
    f_Zt     INTEGER NOT NULL DEFAULT 0,
    f_Fssj   VARCHAR(14) NOT NULL DEFAULT '',
    f_Xx     VARCHAR(255) NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS ixStandbyOutboxWaiting ON tbStandbyOutbox (f_Zt, f_Xh);
