# Sourced by the scripts that look at the screen.
#   screenshot FILE [WINDOW]     the root window (or WINDOW) as a picture file
#   pixel X Y FILE               one pixel of a picture as "r,g,b"
#   near FILE GEOMETRY COLOUR    how many pixels of part of a picture (WxH+X+Y)
#                                lie near that colour (within 12%)
#   screen_equals EXPECTED [FUZZ] [S]  waits up to S seconds (10) until the
#                                screen equals the picture EXPECTED, within
#                                FUZZ (such as 4%); says how many differ if not

screenshot() { import -window "${2:-root}" "$1" 2>/dev/null; }

pixel() {
  convert "$3" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]\n" info:
}

near() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill black +opaque "$3" -fill white -opaque "$3" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}

_screen_same() {
  screenshot "$_shot"
  _differing=$(compare -metric AE ${_fuzz:+-fuzz "$_fuzz"} "$_shot" "$1" null: 2>&1)
  [ "$_differing" = 0 ]
}
screen_equals() {
  _fuzz=${2:-} _shot=$1.screen.png
  wait_until "${3:-10}" _screen_same "$1" || { echo "     $_differing pixels differ"; return 1; }
}
