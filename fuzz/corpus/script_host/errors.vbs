Sub Main()
  Dim a
  a = CInt("99999")
  a = 1 / 0
  Main
End Sub
