echo off
echo No rem and no label: the whole first line is the comment.
dir /w
