-- Products sold one unit at a time by serial number: the till takes one
-- serial per unit of such a product (1), none for others (0).
ALTER TABLE tbSpda ADD COLUMN f_Xlhgl INTEGER NOT NULL DEFAULT 0;

-- Each unit sold by serial: the document (f_Lx "XS" a sale, "YXS" a
-- pre-sale, whose tables are those of year-month f_Ny), its line f_Dnxh and
-- product, and the document that took it back (f_Thdjh, at f_Thsj), null
-- while the customer has it. A unit of a product is sold once until it is
-- returned: two tills cannot sell one serial.
CREATE TABLE tbXlhjl (
    f_Xlh   VARCHAR(40) NOT NULL,
    f_Spbm  VARCHAR(15) NOT NULL,
    f_Djh   VARCHAR(20) NOT NULL,
    f_Dnxh  INTEGER NOT NULL,
    f_Lx    VARCHAR(10) NOT NULL,
    f_Ny    VARCHAR(6) NOT NULL,
    f_Thdjh VARCHAR(20),
    f_Thsj  VARCHAR(19),
    PRIMARY KEY (f_Djh, f_Dnxh, f_Xlh)
);
CREATE UNIQUE INDEX tbXlhjl_Sold ON tbXlhjl (f_Spbm, f_Xlh) WHERE f_Thdjh IS NULL;
CREATE INDEX tbXlhjl_Xlh ON tbXlhjl (f_Xlh);
