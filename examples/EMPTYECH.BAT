rem 空の echo 行がある例
@echo off
echo 次の行は空の echo です。
echo
echo 上の行は ECHO の状態を表示してしまいます。
