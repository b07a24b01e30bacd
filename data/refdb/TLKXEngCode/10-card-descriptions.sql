-- Engineering codes of the cards of the sample systems and their neighbours. A code without a
-- description is known all the same.
INSERT INTO IPE_CARD_DESCRIPTION (ENG_CODE, DESCRIPTION) VALUES
    ('KXAN16AB', 'Analogue line card, 16 ports'),
    ('KXAN08AA', 'Analogue line card, 8 ports'),
    ('KXDG16AA', 'Digital line card, 16 ports'),
    ('KXDG08AA', 'Digital line card, 8 ports'),
    ('KXDW20AA', 'Digital trunk interface, dual width'),
    ('KXDE08AA', 'DECT mobility card, 8 radio ports'),
    ('KXCT04AA', 'CT2 mobility card, 4 ports'),
    ('KXSD02AA', 'Serial data interface, 2 ports'),
    ('KXPM94AA', 'Small system controller'),
    ('KXPM50AA', 'Mini system controller'),
    ('KXPM72AA', 'Digital line card, 48 ports over three slots'),
    ('KXUY82AA', 'Recorded announcement card'),
    ('KX4522AA', 'Message waiting line card'),
    ('KXRB47BA', 'Media gateway card, 24 channels'),
    ('KXRB57BA', 'IP trunk card, 32 channels'),
    ('KXMG32AA', 'Media gateway card'),
    ('KXHM76AA', NULL);
