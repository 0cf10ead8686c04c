# Sourced by the scripts that look at the screen.
#   screenshot FILE [WINDOW]     the root window (or WINDOW) as a picture file
#   pixel X Y FILE               one pixel of a picture as "r,g,b"
#   near FILE GEOMETRY COLOUR    how many pixels of part of a picture (WxH+X+Y)
#                                lie near that colour (within 12%)

screenshot() { import -window "${2:-root}" "$1" 2>/dev/null; }

pixel() {
  convert "$3" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]\n" info:
}

near() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill black +opaque "$3" -fill white -opaque "$3" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
