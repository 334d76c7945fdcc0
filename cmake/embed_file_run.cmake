# Script step of tarvel_embed_file: writes the C++ source that holds one embedded text.
file(READ ${EMBEDDED_SOURCE} EMBEDDED_TEXT)
if(EMBEDDED_TEXT MATCHES "\\)embedded_file\"")
  message(FATAL_ERROR "${EMBEDDED_SOURCE} contains the raw-string delimiter")
endif()
configure_file(${EMBEDDED_TEMPLATE} ${EMBEDDED_OUTPUT} @ONLY)
