-- Sales a till recorded while the store could not be reached, as they were
-- forwarded: who sold, which till, when it was sold and when it arrived.
CREATE TABLE tbHostOfflineSale (
    f_Djh   VARCHAR(20) NOT NULL PRIMARY KEY,
    f_Syybm VARCHAR(20) NOT NULL,
    f_Zd    VARCHAR(60) NOT NULL,
    f_Lxsj  VARCHAR(14) NOT NULL,
    f_Fssj  VARCHAR(14) NOT NULL
);

-- Stock such a sale booked below what the stock check allows (the goods
-- had left): one row per document and product, for the day report.
CREATE TABLE tbHostOverdrawn (
    f_Djh  VARCHAR(20) NOT NULL,
    f_Gzbm VARCHAR(20) NOT NULL,
    f_Spbm VARCHAR(15) NOT NULL,
    f_Sl   DOUBLE PRECISION NOT NULL,
    f_Rq   VARCHAR(8) NOT NULL,
    PRIMARY KEY (f_Djh, f_Spbm)
);
