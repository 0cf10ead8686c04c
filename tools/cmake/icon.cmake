# Makes the icon of clocksaver.scr from the built-in picture: its UTC dial,
# cut out round, with yellow hands at 10:08 and a red second hand, in the
# four sizes Windows asks for. The large one is kept as PNG, as Windows
# expects it, so that it does not add a quarter megabyte of bitmap.
#   cmake -DCONVERT=convert -DICOTOOL=icotool -DPICTURE=picture.bmp
#         -DOUTPUT=clocksaver.ico -P icon.cmake
set(work "${OUTPUT}.parts")
file(MAKE_DIRECTORY "${work}")

# The dial with its rim: centre (111, 287) of the picture, radius 97. The
# small sizes get bolder hands, or they would vanish in the scaling.
# Stroke widths of the hour, minute and second hands, and the hub's edge.
set(normal 9 6 3 106)
set(bold 22 16 8 113)
foreach(weight normal bold)
  list(GET ${weight} 0 hour)
  list(GET ${weight} 1 minute)
  list(GET ${weight} 2 second)
  list(GET ${weight} 3 hub)
  execute_process(
    COMMAND "${CONVERT}" "${PICTURE}" -crop 200x200+11+187 +repage
            -fill none -stroke "#ffff00" -strokewidth ${hour} -draw "line 100,100 62.7,74.8"
            -strokewidth ${minute} -draw "line 100,100 152,53.2"
            -stroke "#ff0000" -strokewidth ${second} -draw "line 100,100 100,178"
            -stroke none -fill "#ffff00" -draw "circle 100,100 100,${hub}"
            ( -size 200x200 xc:black -fill white -draw "circle 100,100 100,3" )
            -alpha off -compose CopyOpacity -composite
            "${work}/${weight}.png"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(parts)
foreach(size 256 48 32 16)
  # No time stamps in the PNG: the same picture gives the same icon.
  set(weight normal)
  if(size LESS 48)
    set(weight bold)
  endif()
  execute_process(
    COMMAND "${CONVERT}" "${work}/${weight}.png" -resize ${size}x${size}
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
