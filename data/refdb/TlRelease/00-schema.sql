-- TlRelease.mdb: the packaging lists of the releases that predate feature-based packaging. One text
-- column per release, named RLS<major>_<minor>, in the order the releases were added; row k (in
-- stored order, from 0) holds the mnemonic of package k, ' ' where the release has none, and the
-- row 'END' ends a release's list, at row 399 at most (the package grid holds 400 positions, the
-- END position included). ALL_RELEASES_BK is the back-up the editor restores from.
CREATE TABLE ALL_RELEASES (
    RLS17_00 TEXT,
    RLS18_00 TEXT,
    RLS19_32 TEXT,
    RLS20_00 TEXT,
    RLS21_00 TEXT,
    RLS22_46 TEXT,
    RLS23_00 TEXT,
    RLS24_00 TEXT,
    RLS25_00 TEXT,
    RLS25_40 TEXT,
    RLS15_30 TEXT,
    RLS16_20 TEXT
);
CREATE TABLE ALL_RELEASES_BK (
    RLS17_00 TEXT,
    RLS18_00 TEXT,
    RLS19_32 TEXT,
    RLS20_00 TEXT,
    RLS21_00 TEXT,
    RLS22_46 TEXT,
    RLS23_00 TEXT,
    RLS24_00 TEXT,
    RLS25_00 TEXT,
    RLS25_40 TEXT,
    RLS15_30 TEXT,
    RLS16_20 TEXT
);
