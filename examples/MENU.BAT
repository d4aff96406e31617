rem 作業メニュー: コンパイル、テスト、掃除を選ぶ
@echo off
:menu
cls
echo ==========================================
echo   作業メニュー
echo ==========================================
echo   1. コンパイル
echo   2. テスト
echo   3. 掃除 (*.OBJ と *.BAK を消す)
echo   4. 終了
echo ------------------------------------------
choice /c:1234 番号を選んでください
if errorlevel 4 goto end
if errorlevel 3 goto clean
if errorlevel 2 goto test
if errorlevel 1 goto compile
goto menu
:compile
echo コンパイルします...
if exist *.obj del *.obj
lcc -O main.c util.c
if errorlevel 1 goto failed
echo コンパイルが終わりました。
pause
goto menu
:test
echo テストします...
main test.dat > test.out
fc test.out test.ok
pause
goto menu
:clean
echo 掃除します...
if exist *.obj del *.obj
if exist *.bak del *.bak
pause
goto menu
:failed
echo コンパイルに失敗しました。
pause
goto menu
:end
echo おしまい。
