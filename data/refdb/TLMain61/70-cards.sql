-- Line cards with their port capacity (key: the first six characters of the part code).
INSERT INTO UNUSED_PORT_CARDS (CARD_MNE, CARD_TYPE, PORT_CAPACITY) VALUES
    ('KXAN16', 'ANALOG', 16),
    ('KXAN08', 'ANALOG', 8),
    ('KXDG16', 'DIGITAL', 16),
    ('KXDG08', 'DIGITAL', 8),
    ('KXPM72', 'DIGITAL', 48),
    ('KXDE08', 'DECT', 8),
    ('KXCT04', 'CT2', 4),
    ('KXRB47', 'MGATE', 24),
    ('KXRB57', 'VTGTRUNK', 32),
    ('KXMG32', 'MGATE', 32),
    ('KXUY82', 'MGATE', 32);

-- IPE cards: mnemonic, slots taken and the name the reports show.
INSERT INTO IPE_CARDS (CARD_ID, MNEMONIC, SLOT_USED, CARD_NAME) VALUES
    ('KXAN16', 'XALC', 1, 'Analogue Line Card'),
    ('KXAN08', 'XALC', 1, 'Analogue Line Card 8 ports'),
    ('KXDG16', 'XDLC', 1, 'Digital Line Card'),
    ('KXDG08', 'XDLC', 1, 'Digital Line Card 8 ports'),
    ('KXDW20', 'XDTI', 2, 'Digital Trunk Interface'),
    ('KXDE08', 'XDEC', 1, 'DECT Mobility Card'),
    ('KXCT04', 'XCTM', 1, 'CT2 Mobility Card'),
    ('KXSD02', 'XSDI', 1, 'Serial Data Interface'),
    ('KXPM72', 'XPMD', 1, 'Digital Line Card 48 ports'),
    ('KXUY82', 'XRAN', 1, 'Recorded Announcement'),
    ('KX4522', 'XMLC', 1, 'Message Waiting Line Card'),
    ('KXRB47', 'XMGC', 1, 'Media Gateway Card'),
    ('KXRB57', 'XVTG', 1, 'IP Trunk Card'),
    ('KXMG32', 'XMGC', 1, 'Media Gateway Card'),
    ('TALVOX', 'TVOX', 2, 'TAL VOX');

-- Equivalent loops of the phantom superloops of small systems.
INSERT INTO PHANTOM_REF (SUPL, EQUIV) VALUES
    (96, '097'),
    (100, '101'),
    (100, '102'),
    (104, '105');

-- IP trunk cards: a card family (six characters) and one whole part code (eight characters).
INSERT INTO UNUSED_PORT_CARDS (CARD_MNE, CARD_TYPE, PORT_CAPACITY) VALUES
    ('KXTV16', 'VTGTRUNK', 16),
    ('KXTW24BA', 'VTGTRUNK', 24);
INSERT INTO IPE_CARDS (CARD_ID, MNEMONIC, SLOT_USED, CARD_NAME) VALUES
    ('KXTV16', 'XVTG', 1, 'IP Trunk Card 16 ports'),
    ('KXTW24', 'XVTG', 1, 'IP Trunk Card 24 ports');
