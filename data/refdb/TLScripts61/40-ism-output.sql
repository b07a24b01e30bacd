-- The ISM output rules of the 27 ISMs: what the Summary report shows of each ISM, the line the
-- order file carries and the value reported.
--
-- Words the rules write for brevity, rewritten by the rules engine through ALIAS_OUTPUT_ISM:
--   THIS_ISM               the ISM object the rules belong to
--   ISM_WIRELESS_VISITORS  the WIRELESS VISITORS object, ISM_DECT_VISITORS the DECT VISITOR USERS
--                          object, ISM_ACD_AGENTS the ACD AGENTS object
--   NOT_AVAILABLE          what the output shows for a figure the LOG file does not hold
--   Alloc_<kind>           the quantities allocated on the upgrade screen
-- A rule may also name an ISM's position by its token (currentSLTIndex, SLTIndexForDECTVisitors
-- ...), which the engine replaces in every column.
--
-- Every ISM has a row for any system (Priority 10): the limit read from the LOG file, or the
-- limit the user accepted in its place, on the order file and as the first of two lines of the
-- Summary report, the figure in use as the second. The Summary report's first value is the value
-- the order file carries (the report shows "N/A" where the file writes the not-available value),
-- so that what the user reads, what the ISM check compares and what the order file carries are
-- one value. Rows of higher priority come first:
--   - the newer ISM names are hidden in the Summary report on releases before 25, where the PBX
--     does not know them, and carry the not-available value on the order file;
--   - the TOTAL ISMs report the telephones in use (the figure the ISM calculation works out from
--     the set counts, lgCalculated: the LOG file holds no figures of their own) plus those
--     allocated on the upgrade screen, and ACD AGENTS and AST the limit wanted after the upgrade:
--     the limit read, raised only as far as those in use plus those allocated need (the screen
--     offers at most the figure left, so an allocation it offers keeps the limit read); such a
--     value is no higher than the limit the user accepted in its place, and a reference to an
--     allocation in the first Summary value makes it recalculated on every output run;
--   - the older and newer names of the visitor pair take each other's limit when theirs is missing.

-- The rows of every ISM without a rule of its own.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation)
SELECT name, 10, 'True',
       'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
       'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
       'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
       trim(name), trim(name) || ' limit', trim(name) || ' in use', 1,
       CASE WHEN idx IN (5, 6, 7, 12, 19) THEN 'LD 22 SLT' END,
       'THIS_ISM.sTotal'
FROM temp.ism
WHERE idx NOT IN (0, 15, 16, 17, 18, 24, 25, 26)
ORDER BY idx;

-- TNS: the limit the user may lower on the upgrade screen.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation) VALUES
    ('TNS', 10, 'True',
     'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'TNS', 'TNs limit', 'TNs in use', 1, 'the "TNS" row of LD 22', 'THIS_ISM.sTotal');

-- The newer names, unknown before release 25.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation)
SELECT name, 20, 'fromPrjData.Sys_Release < 25', 'NOT_AVAILABLE', 'NOT_AVAILABLE', NULL,
       trim(name), trim(name) || ' limit', NULL, 0, 'not known before release 25', 'NOT_AVAILABLE'
FROM temp.ism
WHERE idx IN (4, 9, 18, 21, 22, 23)
ORDER BY idx;

-- The visitor pair: each takes the other's limit when the LOG file does not hold its own.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation) VALUES
    ('WIRELESS VISITORS', 10, 'True',
     'fromPrjData.getPrefered(fromPrjData.overwrite(fromPrjData.getPrefered(THIS_ISM.sTotal, ISM_DECT_VISITORS.sTotal), THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(fromPrjData.overwrite(fromPrjData.getPrefered(THIS_ISM.sTotal, ISM_DECT_VISITORS.sTotal), THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'WIRELESS VISITORS', 'WIRELESS VISITORS limit', 'WIRELESS VISITORS in use', 1, NULL, 'THIS_ISM.sTotal'),
    ('DECT VISITOR USERS', 10, 'True',
     'fromPrjData.getPrefered(fromPrjData.overwrite(fromPrjData.getPrefered(THIS_ISM.sTotal, fromPrjData.colSystemISMs(SLTIndexForWirelessVisitors).sTotal), THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(fromPrjData.overwrite(fromPrjData.getPrefered(THIS_ISM.sTotal, ISM_WIRELESS_VISITORS.sTotal), THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'DECT VISITOR USERS', 'DECT VISITOR USERS limit', 'DECT VISITOR USERS in use', 1, NULL, 'THIS_ISM.sTotal');

-- ACD AGENTS, AST and the TOTAL ISMs report a quantity that follows the allocations of the upgrade
-- screen, no higher than the limit the user accepted in its place (2147483647 stands for no such
-- limit): the TOTAL ISMs the telephones calculated from the set counts plus those allocated; ACD
-- AGENTS and AST their limit, and once agents or AST are allocated the larger of the limit read
-- and those in use plus those allocated (an allocation never lowers the limit the order asks for;
-- the sum is compared as text, so an allocation beyond the Long range is capped, not an overflow),
-- in one row each, so that the allocation is named in the first Summary value.
CREATE TEMP TABLE allocated (ism TEXT, allocation TEXT, label TEXT, quantity TEXT);
INSERT INTO temp.allocated (ism, allocation, label, quantity) VALUES
    ('ACD AGENTS', 'Alloc_ACDAGENT', 'ACD AGENTS limit', 'fromPrjData.IIFzero(Alloc_ACDAGENT, ' ||
     'fromPrjData.getPrefered(THIS_ISM.sTotal, NOT_AVAILABLE), fromPrjData.getMaxOf(' ||
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_ACDAGENT), fromPrjData.Str2Int(THIS_ISM.sTotal)))'),
    ('AST', 'Alloc_AST', 'AST limit', 'fromPrjData.IIFzero(Alloc_AST, ' ||
     'fromPrjData.getPrefered(THIS_ISM.sTotal, NOT_AVAILABLE), fromPrjData.getMaxOf(' ||
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_AST), fromPrjData.Str2Int(THIS_ISM.sTotal)))'),
    ('ANALOGUE TELEPHONES TOTAL', 'Alloc_Analog', 'Analogue telephones, calculated and allocated',
     'fromPrjData.getSum(THIS_ISM.lgCalculated, Alloc_Analog)'),
    ('DIGITAL TELEPHONES TOTAL', 'Alloc_Digital', 'Digital telephones, calculated and allocated',
     'fromPrjData.getSum(THIS_ISM.lgCalculated, Alloc_Digital)'),
    ('CLASS TELEPHONES TOTAL', 'Alloc_CLASS', 'CLASS telephones, calculated and allocated',
     'fromPrjData.getSum(THIS_ISM.lgCalculated, Alloc_CLASS)');
UPDATE temp.allocated
SET quantity = 'fromPrjData.getMinOf(' || quantity || ', fromPrjData.overwrite(2147483647, THIS_ISM.sOverWrite))';

INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation)
SELECT ism, 10, 'True', quantity, quantity, 'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
       ism, label, ism || ' in use', 1, NULL, 'THIS_ISM.sTotal'
FROM temp.allocated
WHERE ism IN ('ACD AGENTS', 'AST')
ORDER BY rowid;

-- The TOTAL ISMs: the telephones calculated from the set counts plus those allocated on the
-- upgrade screen.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation)
SELECT ism, 10, 'True', quantity, quantity, NULL, ism, label, NULL, 1, 'upgrade quantity',
       'fromPrjData.getSum(THIS_ISM.lgCalculated, ' || allocation || ')'
FROM temp.allocated
WHERE ism NOT IN ('ACD AGENTS', 'AST')
ORDER BY rowid;

INSERT INTO ALIAS_OUTPUT_ISM ("COLUMN", OLD_WORD, NEW_WORD)
SELECT c.name, a.old, a.new
FROM (SELECT 1 AS k, 'SummaryOutput_ref1' AS name UNION ALL SELECT 2, 'SummaryOutput_ref2'
      UNION ALL SELECT 3, 'TLIOutput_ref' UNION ALL SELECT 4, 'Condition') AS c,
     (SELECT 1 AS k, 'THIS_ISM' AS old, 'fromPrjData.colSystemISMs(currentSLTIndex)' AS new
      UNION ALL SELECT 2, 'ISM_WIRELESS_VISITORS', 'fromPrjData.colSystemISMs(SLTIndexForWirelessVisitors)'
      UNION ALL SELECT 3, 'ISM_DECT_VISITORS', 'fromPrjData.colSystemISMs(SLTIndexForDECTVisitors)'
      UNION ALL SELECT 4, 'ISM_ACD_AGENTS', 'fromPrjData.colSystemISMs(SLTIndexForACDAGENT)'
      UNION ALL SELECT 5, 'NOT_AVAILABLE', 'fromPrjData.sNotAvailableValue'
      UNION ALL SELECT 6, 'Alloc_ACDAGENT', 'fromPrjData.sISMalloc_ACDAGENT'
      UNION ALL SELECT 7, 'Alloc_AST', 'fromPrjData.sISMalloc_AST'
      UNION ALL SELECT 8, 'Alloc_Analog', 'fromPrjData.sTNalloc_Analog'
      UNION ALL SELECT 9, 'Alloc_Digital', 'fromPrjData.sTNalloc_Digital'
      UNION ALL SELECT 10, 'Alloc_CLASS', 'fromPrjData.sTNalloc_CLASS') AS a
ORDER BY c.k, a.k;

-- Formula rows: the seven calculated ISMs and their formulas by name.
INSERT INTO CALCUL_ISM (Condition, ISM_NAME, EXPRESSION, Priority) VALUES
    ('True', 'DIGITAL TELEPHONES', 'CALC.calculateDigital()', 1),
    ('True', 'ANALOGUE TELEPHONES', 'CALC.calculateAnalog()', 2),
    ('True', 'ACD AGENTS', 'CALC.calculateACD_Agent()', 3),
    ('True', 'WIRELESS TELEPHONES', 'CALC.calculateWireless()', 4),
    ('True', 'CLASS TELEPHONES', 'CALC.calculateClass()', 5),
    ('True', 'WIRELESS VISITORS', 'CALC.calculateVisitor()', 6),
    ('True', 'INTERNET TELEPHONES', 'CALC.calculateInternet()', 7);

INSERT INTO ALIAS_CALCULS_ISM ("COLUMN", OLD_WORD, NEW_WORD) VALUES
    ('EXPRESSION', 'CALC.', 'fromPrjData.');
