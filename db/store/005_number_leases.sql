-- Blocks of document numbers leased to a till, which numbers its documents
-- from them while the store cannot be reached: f_Lx "XS" sales, "YXS"
-- pre-sales of year-month f_Ny; numbers f_Qsh to f_Zzh, which the counter
-- of tbHostCounter has already passed, so no other till is given them.
CREATE TABLE tbHostNumberLease (
    f_Lx  VARCHAR(10) NOT NULL,
    f_Ny  VARCHAR(6) NOT NULL DEFAULT '',
    f_Qsh BIGINT NOT NULL,
    f_Zzh BIGINT NOT NULL,
    f_Zd  VARCHAR(60) NOT NULL,
    f_Sj  VARCHAR(19) NOT NULL,
    PRIMARY KEY (f_Lx, f_Ny, f_Qsh)
);
