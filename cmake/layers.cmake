# The layers of the product code, lowest first. Each is one static library;
# a unit may include headers of its own layer and of the layers below it,
# and of the layers above it only the headers named in QUORLO_LAYER_ALLOWED.
# tools/layercheck.cmake enforces this on every build.
set(QUORLO_LAYERS base sysman linux dispctllib gfx screen model winman cmnctl controls pages app)

# The layer of a path relative to src/, into the variable named by out.
function(quorlo_layer_of path out)
  if(path MATCHES "^linux/linuxgfx\\.")
    set(layer screen)         # the framebuffer canvas is a gfx canvas
  elseif(path MATCHES "^([a-z]+)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(path MATCHES "^(pages|main|mainloop|app|keepalive|pourcli)\\.")
    set(layer app)            # page framework and program entries
  else()
    set(layer model)          # configuration model, services, images
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The calls that run upward by design, each through one narrow header:
# LAYER=HEADER lets LAYER and every layer above it include HEADER. Such a
# header is itself held to the lowest layer that may include it.
set(QUORLO_LAYER_ALLOWED
  # the toolkit's rectangle record, which the drawing code takes
  gfx=winman/rect.h
  # the touch source the platform's touch device implements
  linux=winman/gesttouchsrc.h
  # page events the model and services post, and their codes
  model=pages.h
  model=winman/notifycode.h)

# Our stand-ins for the platform's GPU library and framebuffer device: only
# the platform layers reach them; everything else includes the interface.
set(QUORLO_LAYER_PLATFORM_ONLY linux/galsim.h linux/fbsim.h)
set(QUORLO_PLATFORM_LAYERS linux screen)
