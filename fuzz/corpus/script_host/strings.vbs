Function Main()
  Main = Replace(Space(10), " ", "ab") & Chr(65) & CStr(1.5E+300 * 10) & InStr(1, "abc", "c") & Len(String(5, "x"))
End Function
