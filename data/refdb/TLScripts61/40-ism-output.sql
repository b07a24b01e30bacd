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
-- Every ISM has a row for any system (Priority 10): the limit read from the LOG file (or the
-- limit the user accepted in its place) on the order file, and the limit and the figure in use as
-- two lines of the Summary report. Rows of higher priority come first:
--   - the newer ISM names are hidden in the Summary report on releases before 25, where the PBX
--     does not know them, and carry the not-available value on the order file;
--   - the TOTAL ISMs report the telephones in use plus those allocated on the upgrade screen, and
--     ACD AGENTS and AST their limit plus the allocation when there is one: a reference to an
--     allocation makes the value recalculated on every output run;
--   - the older and newer names of the visitor pair take each other's limit when theirs is missing.

-- The rows of every ISM without a rule of its own.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation)
SELECT name, 10, 'True',
       'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
       'fromPrjData.getPrefered(THIS_ISM.sTotal, NOT_AVAILABLE)',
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
     'fromPrjData.getPrefered(THIS_ISM.sTotal, NOT_AVAILABLE)',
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
     'fromPrjData.getPrefered(fromPrjData.getPrefered(THIS_ISM.sTotal, ISM_DECT_VISITORS.sTotal), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(fromPrjData.getPrefered(THIS_ISM.sTotal, ISM_DECT_VISITORS.sTotal), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'WIRELESS VISITORS', 'WIRELESS VISITORS limit', 'WIRELESS VISITORS in use', 1, NULL, 'THIS_ISM.sTotal'),
    ('DECT VISITOR USERS', 10, 'True',
     'fromPrjData.getPrefered(fromPrjData.getPrefered(THIS_ISM.sTotal, fromPrjData.colSystemISMs(SLTIndexForWirelessVisitors).sTotal), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(fromPrjData.getPrefered(THIS_ISM.sTotal, ISM_WIRELESS_VISITORS.sTotal), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'DECT VISITOR USERS', 'DECT VISITOR USERS limit', 'DECT VISITOR USERS in use', 1, NULL, 'THIS_ISM.sTotal');

-- ACD AGENTS and AST: the limit, raised by the allocation when there is one.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation) VALUES
    ('ACD AGENTS', 30, 'CLng(fromPrjData.getSum(Alloc_ACDAGENT, "0")) > 0 And ISM_ACD_AGENTS.sTotal <> "N/A"',
     'fromPrjData.getSum(THIS_ISM.sTotal, Alloc_ACDAGENT)',
     'fromPrjData.getSum(THIS_ISM.sTotal, Alloc_ACDAGENT)', 'Alloc_ACDAGENT',
     'ACD AGENTS', 'ACD AGENTS limit', 'ACD AGENTS allocated', 1, 'wired for', 'THIS_ISM.sTotal'),
    ('ACD AGENTS', 10, 'True',
     'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sTotal, NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'ACD AGENTS', 'ACD AGENTS limit', 'ACD AGENTS in use', 1, NULL, 'THIS_ISM.sTotal'),
    ('AST', 30, 'CLng(fromPrjData.getSum(Alloc_AST, "0")) > 0 And THIS_ISM.sTotal <> "N/A"',
     'fromPrjData.getSum(THIS_ISM.sTotal, Alloc_AST)',
     'fromPrjData.getSum(THIS_ISM.sTotal, Alloc_AST)', 'Alloc_AST',
     'AST', 'AST limit', 'AST allocated', 1, 'wired for', 'THIS_ISM.sTotal'),
    ('AST', 10, 'True',
     'fromPrjData.getPrefered(fromPrjData.overwrite(THIS_ISM.sTotal, THIS_ISM.sOverWrite), NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sTotal, NOT_AVAILABLE)',
     'fromPrjData.getPrefered(THIS_ISM.sUsed, NOT_AVAILABLE)',
     'AST', 'AST limit', 'AST in use', 1, NULL, 'THIS_ISM.sTotal');

-- The TOTAL ISMs: the telephones in use plus those allocated on the upgrade screen.
INSERT INTO ISM_OUTPUT (ISM, Priority, Condition, TLIOutput_ref, SummaryOutput_ref1, SummaryOutput_ref2,
                        TLIOutput_text, SummaryOutput_text1, SummaryOutput_text2, VisibleInSummary,
                        Comment, PlainCalculation) VALUES
    ('ANALOGUE TELEPHONES TOTAL', 10, 'True',
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_Analog)', 'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_Analog)', NULL,
     'ANALOGUE TELEPHONES TOTAL', 'Analogue telephones, in use and allocated', NULL, 1, 'upgrade quantity',
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_Analog)'),
    ('DIGITAL TELEPHONES TOTAL', 10, 'True',
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_Digital)', 'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_Digital)', NULL,
     'DIGITAL TELEPHONES TOTAL', 'Digital telephones, in use and allocated', NULL, 1, 'upgrade quantity',
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_Digital)'),
    ('CLASS TELEPHONES TOTAL', 10, 'True',
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_CLASS)', 'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_CLASS)', NULL,
     'CLASS TELEPHONES TOTAL', 'CLASS telephones, in use and allocated', NULL, 1, 'upgrade quantity',
     'fromPrjData.getSum(THIS_ISM.sUsed, Alloc_CLASS)');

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
