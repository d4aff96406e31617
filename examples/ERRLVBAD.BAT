rem エラーレベルの判定 (間違った順: 小さい方から)
@echo off
choice /c:abc どれにしますか
IF ERRORLEVEL 1 GOTO FIRST
IF ERRORLEVEL 2 GOTO SECOND
IF ERRORLEVEL 3 GOTO THIRD
GOTO END
:FIRST
echo いつもここに来てしまいます。
GOTO END
:SECOND
echo B を選びました。
GOTO END
:THIRD
echo C を選びました。
:END
