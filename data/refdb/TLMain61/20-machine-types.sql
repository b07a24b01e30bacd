-- Machine types. Small systems have "34" in their name and extraction class '34'; large systems
-- class '22' or '33'. Types 10, 15 and 20 are the generics whose LOG files hold no hardware;
-- 11 to 14 are the types whose name the identification settles by release or by a question.
-- The types whose CPU is 'N/A' carry the engineering code of their CPU card (KXPM94, KXPM50).
-- Types 24 and 26 to 33 give the CPUs of the manual order builder (68060, 68060E among them) a
-- machine type each; the older rows keep the CPU texts their LOG files report. No row has the
-- builder's CPU 'Vanta 34/34E CPU' (type 14 keeps its 68020), so the builder's checks report that
-- CPU as fitting no generic.
INSERT INTO VERSION (VERSION, SYSTEM, OPTION, CPU, EXTRACT_TYPE, PART_NUM, MAXLOOPS, SW3, SW4) VALUES
    (10, 'ZT-4 ST', 'Vanta 43/43A', '68020', '22', 'KXCP10AA', 16, NULL, NULL),
    (11, 'Vanta 67', 'ZT-4 NT', '68030', '33', 'KXCP11AA', 32, NULL, NULL),
    (12, 'Vanta 78', 'ZT-4 XT', '68040', '33', 'KXCP12AA', 64, NULL, NULL),
    (13, 'Vanta 56', 'ZT-4 RT', '68030', '33', 'KXCP13AA', 'X', NULL, NULL),
    (14, 'Vanta 34', 'Vanta 34E', '68020', '34', 'KXPM14AA', 'X', NULL, NULL),
    (15, 'Vanta 89', NULL, 'CP3', '22', 'KXCP15AA', 'X', NULL, NULL),
    (16, 'Vanta 78', NULL, 'CP3', '33', 'KXCP16AA', 64, NULL, NULL),
    (17, 'Vanta 89', NULL, 'CP4', '22', 'KXCP17AA', 'X', NULL, NULL),
    (18, 'Vanta 67', NULL, 'CP3', '33', 'KXCP18AA', 32, NULL, NULL),
    (19, 'Vanta 89', NULL, 'CP PII', '22', 'KXCP19AA', 'X', 'QX 8500 Rls 3', 'QX 8500 Rls 4'),
    (20, 'Vanta 89', NULL, 'CP PIV', '22', 'KXCP20AA', 'X', NULL, NULL),
    (21, 'Vanta 34C', 'Vanta 34C Mini', 'N/A', '34', 'KXPM94', 'X', 'QX 8500 Rls 3', 'QX 8500 Rls 4'),
    (22, 'Vanta 34E', NULL, 'N/A', '34', 'KXPM50', 'X', NULL, NULL),
    (23, 'Vanta 89C', NULL, 'CP PIV', '22', 'KXCP23AA', 'X', 'QX 8500 Rls 3', 'QX 8500 Rls 4'),
    (24, 'Vanta 56C', NULL, '68060', '33', 'KXCP24AA', 32, NULL, NULL),
    (25, 'Vanta 67C', NULL, 'CP PII', '33', 'KXCP25AA', 32, NULL, NULL),
    (26, 'Vanta 89', NULL, '68060E', '22', 'KXCP26AA', 'X', NULL, NULL),
    (27, 'Vanta 78', NULL, '68060', '33', 'KXCP27AA', 64, NULL, NULL),
    (28, 'Vanta 43', 'Vanta 43E', '68040', '22', 'KXCP28AA', 16, NULL, NULL),
    (29, 'Vanta 67C', NULL, '68060E', '33', 'KXCP29AA', 32, NULL, NULL),
    (30, 'Vanta 89C', NULL, 'CP PII', '22', 'KXCP30AA', 'X', NULL, NULL),
    (31, 'Vanta 56', NULL, '68060', '33', 'KXCP31AA', 32, NULL, NULL),
    (32, 'Vanta 78', NULL, 'CP PII', '33', 'KXCP32AA', 64, NULL, NULL),
    (33, 'Vanta 89C', NULL, '68060E', '22', 'KXCP33AA', 'X', NULL, NULL);
