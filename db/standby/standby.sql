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
