-- Offline sales the store refused when they were forwarded (their number
-- holds other content here): kept for the day report, as each till's
-- standby keeps them in its outbox.
CREATE TABLE tbHostOfflineConflict (
    f_Djh   VARCHAR(20) NOT NULL,
    f_Zd    VARCHAR(60) NOT NULL,
    f_Syybm VARCHAR(20) NOT NULL,
    f_Lxsj  VARCHAR(14) NOT NULL,
    f_Fssj  VARCHAR(14) NOT NULL,
    f_Xx    VARCHAR(255) NOT NULL,
    PRIMARY KEY (f_Djh, f_Zd)
);
