# Makes the icon of clocksaver.scr from the built-in picture: its UTC dial,
# cut out round, with yellow hands at 10:08 and a red second hand, in the
# four sizes Windows asks for. The large one is kept as PNG, as Windows
# expects it, so that it does not add a quarter megabyte of bitmap.
#   cmake -DCONVERT=convert -DICOTOOL=icotool -DPICTURE=picture.bmp
#         -DOUTPUT=clocksaver.ico -P icon.cmake
set(work "${OUTPUT}.parts")
file(MAKE_DIRECTORY "${work}")

# The dial with its rim: centre (111, 287) of the picture, radius 97.
execute_process(
  COMMAND "${CONVERT}" "${PICTURE}" -crop 200x200+11+187 +repage
          -fill none -stroke "#ffff00" -strokewidth 9 -draw "line 100,100 62.7,74.8"
          -strokewidth 6 -draw "line 100,100 152,53.2"
          -stroke "#ff0000" -strokewidth 3 -draw "line 100,100 100,178"
          -stroke none -fill "#ffff00" -draw "circle 100,100 100,106"
          ( -size 200x200 xc:black -fill white -draw "circle 100,100 100,3" )
          -alpha off -compose CopyOpacity -composite
          "${work}/dial.png"
  COMMAND_ERROR_IS_FATAL ANY)

set(parts)
foreach(size 256 48 32 16)
  # No time stamps in the PNG: the same picture gives the same icon.
  execute_process(
    COMMAND "${CONVERT}" "${work}/dial.png" -resize ${size}x${size}
            -define png:exclude-chunks=date,time "PNG32:${work}/${size}.png"
    COMMAND_ERROR_IS_FATAL ANY)
  if(size EQUAL 256)
    list(APPEND parts "--raw=${work}/${size}.png")
  else()
    list(APPEND parts "${work}/${size}.png")
  endif()
endforeach()
execute_process(COMMAND "${ICOTOOL}" -c -o "${OUTPUT}.tmp" ${parts} COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE_RECURSE "${work}")
