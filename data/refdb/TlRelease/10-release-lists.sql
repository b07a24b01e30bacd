-- The packaging lists, from the same package names as the feature tables of TLMain61: a release
-- knows the packages below its count, the later numbers are ' ' (none), then 'END'; the cells
-- below a list's END stay empty. DSN and large-system packages keep their numbers everywhere.
CREATE TEMP TABLE name (n INTEGER PRIMARY KEY, mne TEXT);
WITH RECURSIVE seq(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < 399)
INSERT INTO temp.name
SELECT n, CASE n WHEN 0 THEN 'BASIC' WHEN 1 THEN 'OPTF' WHEN 2 THEN 'CUST' WHEN 4 THEN 'CDR'
                 WHEN 68 THEN 'ATVN' WHEN 69 THEN 'ACDR' WHEN 96 THEN 'SLST' WHEN 106 THEN 'SLP'
                 WHEN 131 THEN 'SUPP' WHEN 240 THEN 'DECT' WHEN 298 THEN 'CP' WHEN 299 THEN 'CPC'
                 WHEN 332 THEN 'CNUMB' WHEN 333 THEN 'CNAME' WHEN 364 THEN 'NMCE' WHEN 365 THEN 'FNF'
                 WHEN 370 THEN 'MSMN'
                 ELSE CASE WHEN n < 100 THEN printf('PK%02d', n) ELSE printf('PK%03d', n) END END
FROM seq;
-- Packages 3, 7 and 11 do not exist on any of these releases.
UPDATE temp.name SET mne = ' ' WHERE n IN (3, 7, 11);

-- How many package numbers each release's list runs to.
CREATE TEMP TABLE span (col TEXT PRIMARY KEY, count INTEGER);
-- The END row stands at the count: 399 at most, since the package grid holds 400 positions.
INSERT INTO temp.span VALUES ('RLS17_00', 250), ('RLS18_00', 270), ('RLS19_32', 300), ('RLS20_00', 320),
                             ('RLS21_00', 340), ('RLS22_46', 360), ('RLS23_00', 380), ('RLS24_00', 390),
                             ('RLS25_00', 395), ('RLS25_40', 399), ('RLS15_30', 220), ('RLS16_20', 240);

-- Row k of a column: the name below the count, 'END' at the count, empty after it.
CREATE TEMP VIEW cell AS
SELECT k.n AS n, s.col AS col,
       CASE WHEN k.n < s.count THEN k.mne WHEN k.n = s.count THEN 'END' END AS value
FROM (SELECT n, mne FROM temp.name UNION ALL SELECT 400, NULL) k, temp.span s;

INSERT INTO ALL_RELEASES
SELECT (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS17_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS18_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS19_32'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS20_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS21_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS22_46'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS23_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS24_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS25_00'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS25_40'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS15_30'),
       (SELECT value FROM temp.cell c WHERE c.n = k.n AND c.col = 'RLS16_20')
FROM (SELECT n FROM temp.name UNION ALL SELECT 400) k ORDER BY k.n;

INSERT INTO ALL_RELEASES_BK SELECT * FROM ALL_RELEASES ORDER BY rowid;
