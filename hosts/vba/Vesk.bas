Attribute VB_Name = "Vesk"
' Vesk for VBA (32-bit and 64-bit Office) and VB6: the twelve exports and a
' few helpers. Import this module as it is (File > Import File in the VBA
' editor). Call VeskLoad before the first call: it loads the DLL of Office's
' bitness, Vesk.dll (32-bit Office, VB6) or Vesk64.dll (64-bit Office), by
' its full path, from the folder it is given, or else from the workbook's
' folder when the DLL lies there, or else from the folder the installer
' (Vesk-VERSION.msi) registered; every Declare below then finds the library
' loaded. (Without it Windows looks for the DLL that Lib names in Office's
' own folder, the system folders, the current folder and the folders on
' PATH.) Handles,
' offsets, counts and results are Long in both bitnesses; addresses are
' LongPtr (Long before VBA 7). Sizes and positions travel as decimal text in
' the number buffer below.
Option Explicit

#If VBA7 Then
#If Win64 Then
Public Declare PtrSafe Function DllInit Lib "Vesk64.dll" (ByVal NumberBuffer As LongPtr) As LongPtr
Public Declare PtrSafe Function Dll_Info Lib "Vesk64.dll" () As Long
Public Declare PtrSafe Function VeskClose Lib "Vesk64.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskGetPos Lib "Vesk64.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskGetSiz Lib "Vesk64.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskOpenR Lib "Vesk64.dll" (ByVal FileName As String) As Long
Public Declare PtrSafe Function VeskOpenRW Lib "Vesk64.dll" (ByVal FileName As String) As Long
Public Declare PtrSafe Function VeskOpenW Lib "Vesk64.dll" (ByVal FileName As String) As Long
Public Declare PtrSafe Function VeskRead Lib "Vesk64.dll" (ByVal FileHandle As Long, _
    ByVal Buffer As LongPtr, ByVal Offset As Long, ByVal Count As Long) As Long
Public Declare PtrSafe Function VeskSeek Lib "Vesk64.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskSetEOF Lib "Vesk64.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskWrite Lib "Vesk64.dll" (ByVal FileHandle As Long, _
    ByVal Buffer As LongPtr, ByVal Offset As Long, ByVal Count As Long) As Long
Private Declare PtrSafe Function VeskOpenRBytes Lib "Vesk64.dll" Alias "VeskOpenR" (ByRef FileName As Byte) As Long
Private Declare PtrSafe Function VeskOpenRWBytes Lib "Vesk64.dll" Alias "VeskOpenRW" (ByRef FileName As Byte) As Long
Private Declare PtrSafe Function VeskOpenWBytes Lib "Vesk64.dll" Alias "VeskOpenW" (ByRef FileName As Byte) As Long
#Else
Public Declare PtrSafe Function DllInit Lib "Vesk.dll" (ByVal NumberBuffer As LongPtr) As LongPtr
Public Declare PtrSafe Function Dll_Info Lib "Vesk.dll" () As Long
Public Declare PtrSafe Function VeskClose Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskGetPos Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskGetSiz Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskOpenR Lib "Vesk.dll" (ByVal FileName As String) As Long
Public Declare PtrSafe Function VeskOpenRW Lib "Vesk.dll" (ByVal FileName As String) As Long
Public Declare PtrSafe Function VeskOpenW Lib "Vesk.dll" (ByVal FileName As String) As Long
Public Declare PtrSafe Function VeskRead Lib "Vesk.dll" (ByVal FileHandle As Long, _
    ByVal Buffer As LongPtr, ByVal Offset As Long, ByVal Count As Long) As Long
Public Declare PtrSafe Function VeskSeek Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskSetEOF Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare PtrSafe Function VeskWrite Lib "Vesk.dll" (ByVal FileHandle As Long, _
    ByVal Buffer As LongPtr, ByVal Offset As Long, ByVal Count As Long) As Long
Private Declare PtrSafe Function VeskOpenRBytes Lib "Vesk.dll" Alias "VeskOpenR" (ByRef FileName As Byte) As Long
Private Declare PtrSafe Function VeskOpenRWBytes Lib "Vesk.dll" Alias "VeskOpenRW" (ByRef FileName As Byte) As Long
Private Declare PtrSafe Function VeskOpenWBytes Lib "Vesk.dll" Alias "VeskOpenW" (ByRef FileName As Byte) As Long
#End If
#Else
Public Declare Function DllInit Lib "Vesk.dll" (ByVal NumberBuffer As Long) As Long
Public Declare Function Dll_Info Lib "Vesk.dll" () As Long
Public Declare Function VeskClose Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare Function VeskGetPos Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare Function VeskGetSiz Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare Function VeskOpenR Lib "Vesk.dll" (ByVal FileName As String) As Long
Public Declare Function VeskOpenRW Lib "Vesk.dll" (ByVal FileName As String) As Long
Public Declare Function VeskOpenW Lib "Vesk.dll" (ByVal FileName As String) As Long
Public Declare Function VeskRead Lib "Vesk.dll" (ByVal FileHandle As Long, _
    ByVal Buffer As Long, ByVal Offset As Long, ByVal Count As Long) As Long
Public Declare Function VeskSeek Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare Function VeskSetEOF Lib "Vesk.dll" (ByVal FileHandle As Long) As Long
Public Declare Function VeskWrite Lib "Vesk.dll" (ByVal FileHandle As Long, _
    ByVal Buffer As Long, ByVal Offset As Long, ByVal Count As Long) As Long
Private Declare Function VeskOpenRBytes Lib "Vesk.dll" Alias "VeskOpenR" (ByRef FileName As Byte) As Long
Private Declare Function VeskOpenRWBytes Lib "Vesk.dll" Alias "VeskOpenRW" (ByRef FileName As Byte) As Long
Private Declare Function VeskOpenWBytes Lib "Vesk.dll" Alias "VeskOpenW" (ByRef FileName As Byte) As Long
#End If

' Windows' own loader and registry, for VeskLoad. LoadLibraryW and
' RegGetValueW take text as VB holds it (StrPtr), so a folder named outside
' the ANSI code page loads too. WideCharToMultiByte gives a name's UTF-8
' for the marked form.
#If VBA7 Then
Private Declare PtrSafe Function LoadLibraryW Lib "kernel32" (ByVal FileName As LongPtr) As LongPtr
Private Declare PtrSafe Function WideCharToMultiByte Lib "kernel32" (ByVal CodePage As Long, _
    ByVal Flags As Long, ByVal WideText As LongPtr, ByVal WideLength As Long, _
    ByVal Bytes As LongPtr, ByVal ByteCount As Long, ByVal DefaultCharacter As LongPtr, _
    ByVal UsedDefault As LongPtr) As Long
Private Declare PtrSafe Function RegGetValueW Lib "advapi32" (ByVal Key As LongPtr, _
    ByVal SubKey As LongPtr, ByVal ValueName As LongPtr, ByVal Flags As Long, _
    ByVal ValueType As LongPtr, ByVal Data As LongPtr, ByRef DataBytes As Long) As Long
#Else
Private Declare Function LoadLibraryW Lib "kernel32" (ByVal FileName As Long) As Long
Private Declare Function WideCharToMultiByte Lib "kernel32" (ByVal CodePage As Long, _
    ByVal Flags As Long, ByVal WideText As Long, ByVal WideLength As Long, _
    ByVal Bytes As Long, ByVal ByteCount As Long, ByVal DefaultCharacter As Long, _
    ByVal UsedDefault As Long) As Long
Private Declare Function RegGetValueW Lib "advapi32" (ByVal Key As Long, _
    ByVal SubKey As Long, ByVal ValueName As Long, ByVal Flags As Long, _
    ByVal ValueType As Long, ByVal Data As Long, ByRef DataBytes As Long) As Long
#End If

' The file VeskLoad loaded the library from, once it has.
Public VeskLibraryPath As String

' The folder of the document that holds this module, where the host has
' one: the workbook (Excel), the document or template (Word), the database
' (Access), the program (VB6); empty elsewhere. Late bound, so that the
' module compiles in every host.
Private Function VeskDocumentFolder() As String
#If VBA6 Or VBA7 Then
    Dim Host As Object
    Set Host = Application
    On Error Resume Next
    VeskDocumentFolder = Host.ThisWorkbook.Path
    If Len(VeskDocumentFolder) = 0 Then VeskDocumentFolder = Host.MacroContainer.Path
    If Len(VeskDocumentFolder) = 0 Then VeskDocumentFolder = Host.CurrentProject.Path
    On Error GoTo 0
#Else
    VeskDocumentFolder = App.Path
#End If
End Function

' The folder the installer registered for Office's bitness: InstallDir of
' HKLM\Software\Vesk, which a 32-bit Office reads in the 32-bit view of the
' registry and a 64-bit Office in the 64-bit one; empty when none is.
Private Function VeskInstalledFolder() As String
    Const RRF_RT_REG_SZ As Long = 2
    Dim Bytes As Long, Text As String
#If VBA7 Then
    Dim Machine As LongPtr
    Machine = CLngPtr(&H80000002)           ' HKEY_LOCAL_MACHINE, sign-extended
#Else
    Dim Machine As Long
    Machine = &H80000002
#End If
    ' How many bytes the text takes, then the text.
    If RegGetValueW(Machine, StrPtr("Software\Vesk"), StrPtr("InstallDir"), RRF_RT_REG_SZ, 0, 0, _
            Bytes) <> 0 Then Exit Function
    Text = String$(Bytes \ 2, vbNullChar)
    If RegGetValueW(Machine, StrPtr("Software\Vesk"), StrPtr("InstallDir"), RRF_RT_REG_SZ, 0, _
            StrPtr(Text), Bytes) <> 0 Then Exit Function
    VeskInstalledFolder = Left$(Text, InStr(Text & vbNullChar, vbNullChar) - 1)
End Function

' The DLL of Office's bitness in Folder, loaded by its full path; True when
' it loads.
Private Function VeskLoadFrom(ByVal Folder As String) As Boolean
    Dim Path As String
    If Len(Folder) = 0 Then Exit Function
    If Right$(Folder, 1) <> "\" Then Folder = Folder & "\"
#If Win64 Then
    Path = Folder & "Vesk64.dll"
#Else
    Path = Folder & "Vesk.dll"
#End If
    If LoadLibraryW(StrPtr(Path)) <> 0 Then
        VeskLibraryPath = Path
        VeskLoadFrom = True
    End If
End Function

' Loads Vesk.dll, or Vesk64.dll in 64-bit Office, once, so that no ChDir and
' no PATH is needed: from Folder (such as ThisWorkbook.Path) when one is
' given; without one (VeskLoad or VeskLoad ""), from the workbook's folder
' when the DLL lies there, else from the folder the installer registered.
' True when the library is loaded, and VeskLibraryPath then says from
' where. Call it before any other call of the library: a Declare that
' already found a DLL of that name elsewhere keeps that one.
Public Function VeskLoad(Optional ByVal Folder As String = "") As Boolean
    If Len(VeskLibraryPath) = 0 Then
        If Len(Folder) > 0 Then
            VeskLoadFrom Folder
        ElseIf Not VeskLoadFrom(VeskDocumentFolder()) Then
            VeskLoadFrom VeskInstalledFolder()
        End If
    End If
    VeskLoad = Len(VeskLibraryPath) > 0
End Function

' The refused value of an open: all 32 bits set.
Public Const VESK_INVALID_HANDLE As Long = -1

' The number buffer: 21 bytes that never move, because the library keeps
' their address. A String would not do: VB hands a Declare a temporary
' ANSI copy of it that is gone after the call.
Private Number(0 To 20) As Byte
Private Registered As Boolean

' Registers the number buffer once; every helper below calls it first.
Public Sub VeskStart()
    If Not Registered Then
        DllInit VarPtr(Number(0))
        Registered = True
    End If
End Sub

' Puts decimal text ("1048576") into the number buffer.
Public Sub VeskSetNumber(ByVal Text As String)
    Dim K As Long
    VeskStart
    For K = 0 To 20
        If K < Len(Text) And K < 20 Then Number(K) = Asc(Mid$(Text, K + 1, 1)) Else Number(K) = 0
    Next K
End Sub

' The text in the number buffer, without the leading zero the library
' writes for an odd number of digits ("01048576" comes back as "1048576").
Public Function VeskNumber() As String
    Dim K As Long, Text As String
    For K = 0 To 20
        If Number(K) = 0 Then Exit For
        Text = Text & Chr$(Number(K))
    Next K
    Do While Len(Text) > 1 And Left$(Text, 1) = "0"
        Text = Mid$(Text, 2)
    Loop
    VeskNumber = Text
End Function

' Whether a name survives VB's trip to the ANSI code page, which is how a
' String reaches a Declare: a character the code page lacks becomes "?" or
' a look-alike, and the open would fail or find another file.
Private Function VeskSurvivesAnsi(ByVal Path As String) As Boolean
    VeskSurvivesAnsi = StrConv(StrConv(Path, vbFromUnicode), vbUnicode) = Path
End Function

' The marked form of a name: ESC % G, its UTF-8 and a NUL, which the
' library opens whatever the code page (vesk.h, the opens).
Private Sub VeskMarkedName(ByVal Path As String, Bytes() As Byte)
    Const CP_UTF8 As Long = 65001
    Dim Length As Long
    Length = WideCharToMultiByte(CP_UTF8, 0, StrPtr(Path), Len(Path), 0, 0, 0, 0)
    ReDim Bytes(0 To Length + 3)
    Bytes(0) = 27: Bytes(1) = Asc("%"): Bytes(2) = Asc("G")
    If Length > 0 Then
        WideCharToMultiByte CP_UTF8, 0, StrPtr(Path), Len(Path), VarPtr(Bytes(3)), Length, 0, 0
    End If
    Bytes(Length + 3) = 0
End Sub

' Opens any file name: Mode 1 reads (VeskOpenR), 2 writes, creating or
' emptying (VeskOpenW), 3 reads and writes, creating (VeskOpenRW). A name
' that survives the ANSI code page goes as it always did, any other in the
' marked form. 0 when the system refused the open or all 19 slots of the
' library's table are in use.
Public Function VeskOpenAny(ByVal Path As String, ByVal Mode As Long) As Long
    Dim FileHandle As Long, Bytes() As Byte
    VeskStart
    If VeskSurvivesAnsi(Path) Then
        Select Case Mode
            Case 1: FileHandle = VeskOpenR(Path)
            Case 2: FileHandle = VeskOpenW(Path)
            Case Else: FileHandle = VeskOpenRW(Path)
        End Select
    Else
        VeskMarkedName Path, Bytes
        Select Case Mode
            Case 1: FileHandle = VeskOpenRBytes(Bytes(0))
            Case 2: FileHandle = VeskOpenWBytes(Bytes(0))
            Case Else: FileHandle = VeskOpenRWBytes(Bytes(0))
        End Select
    End If
    If FileHandle = VESK_INVALID_HANDLE Then FileHandle = 0
    VeskOpenAny = FileHandle
End Function

' Opens a file for reading, whatever its name; 0 when refused or the table
' is full.
Public Function VeskOpenForReading(ByVal Path As String) As Long
    VeskOpenForReading = VeskOpenAny(Path, 1)
End Function

' The file's size as decimal text, of any size ("4294967301"); an empty
' text when the system cannot tell it.
Public Function VeskSizeText(ByVal FileHandle As Long) As String
    VeskStart
    VeskGetSiz FileHandle
    VeskSizeText = VeskNumber()
End Function

' Reads Count bytes from the position given as decimal text into Bytes,
' which comes back holding exactly the bytes read; returns their number, 0
' when the position could not be set or nothing was there.
Public Function VeskReadRange(ByVal FileHandle As Long, ByVal Position As String, _
        ByVal Count As Long, Bytes() As Byte) As Long
    Dim Got As Long
    VeskStart
    VeskSetNumber Position
    VeskSeek FileHandle
    ' The echo is the position in force: the one asked for, or the old one
    ' when the move was refused.
    If VeskNumber() <> VeskPlainText(Position) Then
        Erase Bytes
        VeskReadRange = 0
        Exit Function
    End If
    ReDim Bytes(0 To Count)        ' the count and the NUL behind it
    Got = VeskRead(FileHandle, VarPtr(Bytes(0)), 0, Count)
    If Got > 0 Then ReDim Preserve Bytes(0 To Got - 1) Else Erase Bytes
    VeskReadRange = Got
End Function

' Decimal text without leading zeros, as VeskNumber gives it back.
Private Function VeskPlainText(ByVal Text As String) As String
    Do While Len(Text) > 1 And Left$(Text, 1) = "0"
        Text = Mid$(Text, 2)
    Loop
    If Text = "" Then Text = "0"
    VeskPlainText = Text
End Function
