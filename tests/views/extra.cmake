# The album-art tests write a JPEG of their own with libjpeg.
if(TARGET views_albumart_test)
  target_link_libraries(views_albumart_test PRIVATE PkgConfig::JPEG)
endif()
