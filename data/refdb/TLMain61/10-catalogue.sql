-- Helper tables (temp schema, not stored) from which the feature tables below are built, so that
-- releases, system classes, regions, sites and packages are named once and stay coherent.

-- Releases with feature-based packaging, and their numeric value.
CREATE TEMP TABLE rel (release TEXT PRIMARY KEY, value REAL);
INSERT INTO temp.rel VALUES ('24.00', 24.0), ('25.00', 25.0), ('25.30', 25.3), ('25.40', 25.4),
                            ('26.00', 26.0), ('27.00', 27.0);

-- System classes of the feature tables.
CREATE TEMP TABLE cls (type TEXT PRIMARY KEY, small INTEGER);
INSERT INTO temp.cls VALUES ('VNT34', 1), ('LARGE', 0);

-- Country keys of FEATURES_SETS: the sales regions, then the two DSN keys.
CREATE TEMP TABLE cty (country TEXT PRIMARY KEY, dsn INTEGER);
INSERT INTO temp.cty VALUES ('EUROPE', 0), ('U.K. - BT', 0), ('CALA', 0), ('NA', 0), ('ASIA-PAC.', 0),
                            ('JAPAN', 0), ('DSN-INTER', 1), ('DSN-NA', 1);

-- Site locations: region and FBP release reference (type and issue, joined after trimming:
-- 2400, 2500, 2530 or 2600). Every region has a site, every reference occurs, and one site
-- keeps blanks around its issue to show that the reader trims them.
CREATE TEMP TABLE site (site TEXT PRIMARY KEY, region TEXT, fbp_type TEXT, fbp_issue TEXT);
INSERT INTO temp.site VALUES
    ('France', 'EUROPE', '25', '00'),
    ('Germany', 'EUROPE', '24', '00'),
    ('Italy', 'EUROPE', '25', '30'),
    ('Spain', 'EUROPE', '26', '00'),
    ('Netherlands', 'EUROPE', '25', ' 30 '),
    ('U.K. - BT', 'U.K. - BT', '25', '00'),
    ('Mexico', 'CALA', '25', '30'),
    ('Brazil', 'CALA', '24', '00'),
    ('Caribbean', 'CALA', '26', '00'),
    ('US', 'NA', '26', '00'),
    ('Canada', 'NA', '26', '00'),
    ('Australia/NewZealand', 'ASIA-PAC.', '25', '30'),
    ('Singapore', 'ASIA-PAC.', '25', '00'),
    ('Hong Kong', 'ASIA-PAC.', '24', '00'),
    ('Japan', 'JAPAN', '25', '00');

-- Packages 0 to 399. lvl: the lowest service level that offers the package (1 to 6; 0: no level
-- offers it). scope: 'ALL', 'LARGE' (large systems only) or 'DSN' (DSN software only).
-- retired: the release value from which the package is retired.
CREATE TEMP TABLE pkg (n INTEGER PRIMARY KEY, mne TEXT, lvl INTEGER, scope TEXT, retired REAL, descr TEXT);
WITH RECURSIVE seq(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < 399)
INSERT INTO temp.pkg
SELECT n,
       CASE WHEN n < 100 THEN printf('PK%02d', n) ELSE printf('PK%03d', n) END,
       CASE WHEN n BETWEEN 380 AND 389 THEN 0 ELSE 1 + n % 6 END,
       'ALL',
       CASE WHEN n BETWEEN 390 AND 399 THEN 26.0 END,
       NULL
FROM seq;

-- Packages with a name of their own, and those the load treats specially.
UPDATE temp.pkg SET mne = 'BASIC', lvl = 1, descr = 'Basic call processing' WHERE n = 0;
UPDATE temp.pkg SET mne = 'OPTF',  lvl = 1, descr = 'Optional features' WHERE n = 1;
UPDATE temp.pkg SET mne = 'CUST',  lvl = 1, descr = 'Multi-customer operation' WHERE n = 2;
UPDATE temp.pkg SET mne = 'CDR',   lvl = 1, descr = 'Call detail recording' WHERE n = 4;
UPDATE temp.pkg SET mne = 'ATVN',  lvl = 1, scope = 'DSN', descr = 'DSN voice network' WHERE n = 68;
UPDATE temp.pkg SET mne = 'ACDR',  lvl = 1, scope = 'DSN', descr = 'DSN precedence routing' WHERE n = 69;
UPDATE temp.pkg SET mne = 'SLST',  lvl = 2, descr = 'Station list' WHERE n = 96;
UPDATE temp.pkg SET mne = 'SLP',   lvl = 1, scope = 'DSN', descr = 'DSN signalling' WHERE n = 106;
UPDATE temp.pkg SET mne = 'SUPP',  lvl = 1, descr = 'Supplementary features' WHERE n = 131;
UPDATE temp.pkg SET mne = 'DECT',  lvl = 3, descr = 'DECT mobility' WHERE n = 240;
UPDATE temp.pkg SET mne = 'CP',    lvl = 1, scope = 'LARGE', descr = 'Call processor' WHERE n = 298;
UPDATE temp.pkg SET mne = 'CPC',   lvl = 1, scope = 'LARGE', descr = 'Call processor, class C' WHERE n = 299;
UPDATE temp.pkg SET mne = 'CNUMB', lvl = 4, descr = 'Calling number display' WHERE n = 332;
UPDATE temp.pkg SET mne = 'CNAME', lvl = 4, descr = 'Calling name display' WHERE n = 333;
UPDATE temp.pkg SET mne = 'NMCE',  lvl = 5, descr = 'Network message centre' WHERE n = 364;
UPDATE temp.pkg SET mne = 'FNF',   lvl = 6, scope = 'LARGE', descr = 'Fast network failover' WHERE n = 365;
UPDATE temp.pkg SET mne = 'MSMN',  lvl = 6, descr = 'Multi-site mobility networking' WHERE n = 370;
UPDATE temp.pkg SET descr = 'Package ' || mne WHERE descr IS NULL;
