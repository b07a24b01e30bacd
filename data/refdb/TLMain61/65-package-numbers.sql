-- Package numbers of mnemonics that FEATURES_SETS does not hold (older names), and the numbering
-- of the systems with generic suffix 08.
INSERT INTO MULTI_MNE_PKG (PKG_MNE, PKG_NUMBER) VALUES
    ('BAS', 0),
    ('OPT', 1),
    ('CDR2', 4),
    ('SUPPL', 131),
    ('MSM', 370);

INSERT INTO MULTI_MNE_PKG_X08 (PKG_MNE, PKG_NUMBER) VALUES
    ('BASIC', 0),
    ('OPTF', 1),
    ('CUST', 2),
    ('CDR', 4),
    ('SLST', 96),
    ('SUPP', 131);
