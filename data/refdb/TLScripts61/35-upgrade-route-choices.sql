-- A nested upgrade route: a small system (a system type holding "34") on Release 25.40 is first
-- asked whether to upgrade to Release 27.00; on No, the subcondition row asks whether to add
-- capacity on the installed Release 25.40 or to prepare the order along the LD22 route. The route
-- outranks the general route of releases from 25.40 on (priority 10), so the small sample system
-- takes it while the large one goes to Release 27.00. The subcondition row is no route of its own:
-- the route names it by its Condition in Target2.
INSERT INTO UPG_ROUTES (Priority, Condition, Question, GoToFBP1, GoToFBP2, Target1, Target2, Operation1, Operation2) VALUES
    (25, 'SMALL_SYSTEM And ISM_RELEASE = 25.4',
         'Upgrade this small system to NEXT_RELEASE? Answer "No" to see the other choices.',
         'True', NULL, '27.00', 'subcondition small system on 25.40', 'Upgrade to Release 27.00', NULL),
    (25, 'subcondition small system on 25.40',
         'Do you want to add capacity on the installed Release 25.40 (Yes) or prepare the order along the LD22 route (No)?',
         'True', NULL, '25.40', 'LD22', 'Add capacity on Release 25.40', NULL);

-- A small system on Release 25.30 is surveyed for Release 25.40 without a question: its operation
-- is no "Upgrade to" one, so the upgrade screen offers the site-survey file, and it names the
-- release family, so the screen works out the installed service level on Release 25.40 too.
-- "loggen --system small --issue 30" writes such a capture.
INSERT INTO UPG_ROUTES (Priority, Condition, Question, GoToFBP1, GoToFBP2, Target1, Target2, Operation1, Operation2) VALUES
    (26, 'SMALL_SYSTEM And ISM_RELEASE = 25.3', NULL, 'True', NULL, '25.40', NULL,
         'QX 8500 Rls 4 Site Survey on Release 25.40', NULL);

-- SMALL_SYSTEM stands for the test of a small system's type; NEXT_RELEASE names the newest release
-- in questions.
INSERT INTO ALIAS_UPGRADE_ROUTES ("COLUMN", OLD_WORD, NEW_WORD) VALUES
    ('Condition', 'SMALL_SYSTEM', 'InStr(fromPrj.Sys_Type, "34") > 0'),
    ('Question', 'NEXT_RELEASE', 'Release 27.00');
