Dim total
total = 3
Function Twice(x)
  Twice = x * 2
End Function
Sub Main()
  If Twice(total) > 5 Then
    total = total & "!" 
  Else
    total = Mid("abcdef", 2, 3)
  End If
  Select Case total
    Case "6!": total = UCase(Left("xy", 1))
  End Select
End Sub
